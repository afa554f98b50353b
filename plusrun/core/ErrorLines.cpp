/*
 * Classifies output lines by fixed prefixes: DeniesLogon by the five characters after "ORA-" and a
 * colon right after them, IsErrorLine by an error prefix that no recognition-table text also
 * begins.
 */
#include "plusrun/core/ErrorLines.h"

#include "plusrun/core/RecognitionTable.h"

#include <algorithm>
#include <array>

namespace plusrun {

namespace {

constexpr std::array<std::string_view, 6> kErrorPrefixes = {"ORA-", "SP2-", "PLS-",
                                                            "TNS-", "IMP-", "EXP-"};

constexpr std::array<std::string_view, 6> kLogonDenials = {"01004", "01005", "01017",
                                                           "01045", "28000", "28001"};

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

} // namespace

bool DeniesLogon(std::string_view line) {
    // Example: in "ORA-01017: invalid...", the code sits at positions 4 to 8 and the colon at 9;
    // shorter lines or any other layout are not denials.
    if (line.size() < 10 || !line.starts_with("ORA-") || line[9] != ':')
        return false;
    const std::string_view code = line.substr(4, 5);
    if (std::find(kLogonDenials.begin(), kLogonDenials.end(), code) != kLogonDenials.end())
        return true;
    // Any five-digit code starting with 12 counts, so "ORA-12154:" is a denial and "ORA-12a45:" is
    // not.
    return code.starts_with("12") && std::all_of(code.begin(), code.end(), IsDigit);
}

bool IsErrorLine(std::string_view line) {
    // Every prefix is three letters and a dash: most lines are passed over at one look.
    if (line.size() < 4 || line[3] != '-')
        return false;
    const auto starts = [line](std::string_view text) { return line.starts_with(text); };
    if (std::none_of(kErrorPrefixes.begin(), kErrorPrefixes.end(), starts))
        return false;
    // A line that starts with any recognition-table text is not counted here, whatever its prefix.
    return std::none_of(kRecognitionTable.begin(), kRecognitionTable.end(),
                        [&](const RecognisedText& row) { return starts(row.m_text); });
}

} // namespace plusrun
