#include "plusrun/core/ErrorLines.h"

#include "plusrun/core/RecognitionTable.h"

#include <algorithm>
#include <array>

namespace plusrun {

namespace {

constexpr std::array<std::string_view, 6> kErrorPrefixes = {"ORA-", "SP2-", "PLS-",
                                                            "TNS-", "IMP-", "EXP-"};

} // namespace

bool IsErrorLine(std::string_view line) {
    // Every prefix is three letters and a dash: most lines are passed over at one look.
    if (line.size() < 4 || line[3] != '-')
        return false;
    const auto starts = [line](std::string_view text) { return line.starts_with(text); };
    if (std::none_of(kErrorPrefixes.begin(), kErrorPrefixes.end(), starts))
        return false;
    return std::none_of(kRecognitionTable.begin(), kRecognitionTable.end(),
                        [&](const RecognisedText& row) { return starts(row.m_text); });
}

} // namespace plusrun
