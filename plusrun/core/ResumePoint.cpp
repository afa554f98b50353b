#include "plusrun/core/ResumePoint.h"

#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/RunEnd.h"

#include <algorithm>
#include <fstream>
#include <regex>

namespace plusrun {

namespace {

// An end line written as a log entry: its time stamp, then "Completed: " or "Stopped by ".
const std::regex
    kEndEntry(R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2}-[0-9]{2,3}\] (Completed: |Stopped by ))");

std::string_view LineAt(std::string_view text, std::size_t pos) {
    const std::size_t end = text.find('\n', pos);
    std::string_view line = text.substr(pos, end == std::string_view::npos ? text.npos : end - pos);
    if (!line.empty() && line.back() == '\r')
        line.remove_suffix(1);
    return line;
}

} // namespace

std::optional<std::string> LastStopPoint(std::string_view log) {
    std::size_t last = std::string_view::npos;
    std::size_t lineStart = 0;
    for (auto it = std::cregex_iterator(log.data(), log.data() + log.size(), kEndEntry);
         it != std::cregex_iterator(); ++it) {
        last = static_cast<std::size_t>(it->position(1));
        lineStart = last;
    }
    if (last == std::string_view::npos)
        return std::nullopt;
    const std::string_view line = LineAt(log, lineStart);
    static const std::regex kNotRun(R"(: ([0-9]+) scripts? not run)");
    std::cmatch notRun;
    if (!line.starts_with("Stopped by ") ||
        !std::regex_search(line.data(), line.data() + line.size(), notRun, kNotRun))
        return std::nullopt;
    const std::string_view head = line.substr(0, static_cast<std::size_t>(notRun.position(0)));
    static constexpr std::string_view kByUser = "Stopped by the user";
    if (head.starts_with(kByUser)) {
        // The first script not run is named on the next line.
        const std::size_t next = log.find('\n', lineStart);
        if (next == std::string_view::npos)
            return std::nullopt;
        const std::string_view name = LineAt(log, next + 1);
        if (!name.starts_with(kNotRunPrefix))
            return std::nullopt;
        return std::string(name.substr(std::string_view(kNotRunPrefix).size()));
    }
    // "Stopped by <cause> in <script>": the cause never holds " in ".
    const std::size_t in = head.find(" in ");
    if (in == std::string_view::npos)
        return std::nullopt;
    return std::string(head.substr(in + 4));
}

std::optional<std::size_t> FindScript(const std::vector<std::string>& scripts,
                                      const std::string& strName, const std::string& strScriptDir,
                                      const FolderReader& folders) {
    const std::string found = FindIgnoringCase(strScriptDir, strName, folders);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i] == strName || scripts[i] == found ||
            ScriptShortName(scripts[i], strScriptDir) == strName)
            return i;
    }
    return std::nullopt;
}

std::string ReadLogTail(const std::string& strPath) {
    constexpr std::streamoff kTail = 16 << 20;
    std::ifstream in(strPath, std::ios::binary | std::ios::ate);
    if (!in)
        return std::string();
    const std::streamoff size = in.tellg();
    // A device or a pipe has no size to go back from.
    if (size <= 0)
        return std::string();
    const std::streamoff start = std::max<std::streamoff>(0, size - kTail);
    in.seekg(start);
    std::string tail(static_cast<std::size_t>(size - start), '\0');
    in.read(tail.data(), static_cast<std::streamsize>(tail.size()));
    return tail;
}

} // namespace plusrun
