#include "plusrun/core/OutputLines.h"

#include "plusrun/core/RunView.h"

void OutputRows::Add(std::string_view bytes) {
    if (bytes.empty())
        return;
    if (!m_bStarted) {
        m_bStarted = true;
        m_view.AddRow(std::string_view());
    }
    // Most output holds no tab at all: one look per chunk spares one per line.
    const bool bChunkHoldsTabs = bytes.find('\t') != std::string_view::npos;
    for (std::size_t end; (end = bytes.find('\n')) != std::string_view::npos;) {
        std::string_view line = bytes.substr(0, end);
        bytes.remove_prefix(end + 1);
        bool bMayHoldTabs = bChunkHoldsTabs;
        if (!m_strUnfinished.empty()) {
            m_strUnfinished.append(line);
            line = m_strUnfinished;
            bMayHoldTabs = true;
        }
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        ShowLine(line, bMayHoldTabs);
        m_strUnfinished.clear();
    }
    m_strUnfinished.append(bytes);
}

void OutputRows::Finish() {
    // Without a line end after it, a CR is part of the line.
    ShowLine(m_strUnfinished, true);
    m_strUnfinished.clear();
}

void OutputRows::ShowLine(std::string_view line, bool bMayHoldTabs) {
    if (line.empty())
        return;
    if (!bMayHoldTabs || line.find('\t') == std::string_view::npos) {
        m_view.AddRow(line);
        return;
    }
    std::string shown;
    shown.reserve(line.size() + 8);
    for (const char c : line) {
        if (c == '\t')
            shown += "   ";
        else
            shown += c;
    }
    m_view.AddRow(shown);
}

void ShowOutputLines(RunView& view, std::string_view transcript) {
    OutputRows rows(view);
    rows.Add(transcript);
    rows.Finish();
}
