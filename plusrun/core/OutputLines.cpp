#include "plusrun/core/OutputLines.h"

#include "plusrun/core/RunView.h"

namespace {

std::string ShownLine(std::string_view line) {
    std::string shown;
    shown.reserve(line.size());
    for (const char c : line) {
        if (c == '\t')
            shown += "   ";
        else
            shown += c;
    }
    return shown;
}

} // namespace

void ForEachOutputLine(std::string_view transcript,
                       const std::function<void(const std::string&)>& addLine) {
    std::size_t start = 0;
    while (start < transcript.size()) {
        std::size_t end = transcript.find('\n', start);
        const bool bLineEnd = end != std::string_view::npos;
        if (!bLineEnd)
            end = transcript.size();
        std::string_view line = transcript.substr(start, end - start);
        if (bLineEnd && !line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        if (!line.empty())
            addLine(ShownLine(line));
        start = end + 1;
    }
}

void ShowOutputLines(RunView& view, std::string_view transcript) {
    view.AddRow(std::string());
    ForEachOutputLine(transcript, [&view](const std::string& line) { view.AddRow(line); });
}
