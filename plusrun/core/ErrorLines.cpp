#include "plusrun/core/ErrorLines.h"

#include "plusrun/core/RecognitionTable.h"

#include <algorithm>
#include <array>

namespace {

constexpr std::array<std::string_view, 6> kErrorPrefixes = {"ORA-", "SP2-", "PLS-",
                                                            "TNS-", "IMP-", "EXP-"};

} // namespace

bool ErrorLineCounter::IsErrorLine(std::string_view line) {
    const auto starts = [line](std::string_view text) { return line.starts_with(text); };
    if (std::none_of(kErrorPrefixes.begin(), kErrorPrefixes.end(), starts))
        return false;
    return std::none_of(kRecognitionTable.begin(), kRecognitionTable.end(),
                        [&](const RecognisedText& row) { return starts(row.m_text); });
}

void ErrorLineCounter::Add(std::string_view bytes) {
    static const std::size_t kKeep = LongestRecognisedText();
    while (!bytes.empty()) {
        const std::size_t end = bytes.find('\n');
        if (!m_bDecided) {
            const std::string_view line = bytes.substr(0, end);
            m_strLineStart.append(line.substr(0, kKeep - m_strLineStart.size()));
            if (m_strLineStart.size() == kKeep)
                Decide();
        }
        if (end == std::string_view::npos)
            return;
        if (!m_bDecided)
            Decide();
        m_strLineStart.clear();
        m_bDecided = false;
        bytes.remove_prefix(end + 1);
    }
}

void ErrorLineCounter::Finish() {
    if (!m_bDecided && !m_strLineStart.empty())
        Decide();
    m_strLineStart.clear();
    m_bDecided = false;
}

void ErrorLineCounter::Decide() {
    m_bDecided = true;
    if (IsErrorLine(m_strLineStart))
        ++m_nCount;
}
