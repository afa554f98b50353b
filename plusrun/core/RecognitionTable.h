#pragma once

#include <array>
#include <string_view>

namespace plusrun {

// The Oracle and SQL*Plus texts that stop a run, tested in this order: the order, not the
// place in the output, decides which code wins when several are present. Matching is exact,
// byte-wise and case-sensitive.
struct RecognisedText {
    std::string_view m_text;
    int m_nResult;
};

extern const std::array<RecognisedText, 13> kRecognitionTable;

// The length of the longest text of the table.
std::size_t LongestRecognisedText();

} // namespace plusrun
