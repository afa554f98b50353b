#include "plusrun/core/OutputLines.h"

#include "plusrun/core/ErrorLines.h"
#include "plusrun/core/RunView.h"

namespace plusrun {

namespace {

// Whether text holds a tab or a NUL, which a row shows otherwise: two memchr, where
// find_first_of would look at each byte in turn.
bool NeedsCleaning(std::string_view text) {
    return text.find('\t') != std::string_view::npos || text.find('\0') != std::string_view::npos;
}

// Where to cut a piece of a long line: at the limit, but not inside a UTF-8 character, so
// each piece still reads as the text it is.
std::size_t PieceEnd(const std::string& line, std::size_t limit) {
    std::size_t end = limit;
    while (end > limit - 3 && (static_cast<unsigned char>(line[end]) & 0xC0) == 0x80)
        --end;
    return end;
}

} // namespace

void OutputRows::Add(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (!m_bStarted) {
        m_bStarted = true;
        m_view.AddRow(std::string_view());
    }
    // Most output holds neither tab nor NUL: one look per chunk spares one per line.
    const bool bChunkNeedsCleaning = NeedsCleaning(bytes);
    for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        bool bMayNeedCleaning = bChunkNeedsCleaning;
        if (!m_strUnfinished.empty()) {
            Hold(line);
            line = m_strUnfinished;
            bMayNeedCleaning = true;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        CountLine(line);
        ShowLine(line, bMayNeedCleaning);
        m_strUnfinished.clear();
        m_bInPieces = false;
    }
    Hold(bytes);
}

void OutputRows::Hold(std::string_view bytes) {
    m_strUnfinished.append(bytes);
    while (m_strUnfinished.size() > kLongestRow) {
        const std::size_t end = PieceEnd(m_strUnfinished, kLongestRow);
        CountLine(std::string_view(m_strUnfinished).substr(0, end));
        m_bInPieces = true;
        ShowLine(std::string_view(m_strUnfinished).substr(0, end), true);
        m_strUnfinished.erase(0, end);
    }
}

void OutputRows::Finish() {
    // Without a line end after it, a CR is part of the line.
    CountLine(m_strUnfinished);
    ShowLine(m_strUnfinished, true);
    m_strUnfinished.clear();
    m_bInPieces = false;
}

void OutputRows::CountLine(std::string_view line) {
    if (m_bInPieces)
        return;
    if (IsErrorLine(line))
        ++m_nErrorLines;
    if (m_strLogonDenied.empty() && DeniesLogon(line))
        m_strLogonDenied = line;
}

void OutputRows::ShowLine(std::string_view line, bool bMayNeedCleaning) {
    if (!bMayNeedCleaning || !NeedsCleaning(line)) {
        if (!line.empty())
            m_view.AddRow(line);
        return;
    }
    std::string shown;
    shown.reserve(line.size() + 8);
    for (const char c : line) {
        if (c == '\t')
            shown += "   ";
        else if (c != '\0')
            shown += c;
    }
    if (!shown.empty())
        m_view.AddRow(shown);
}

void ShowOutputLines(RunView& view, std::string_view transcript) {
    OutputRows rows(view);
    rows.Add(transcript);
    rows.Finish();
}

} // namespace plusrun
