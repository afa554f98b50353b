// The lines of a file as the readers of both programs take them: a UTF-8 byte-order mark at
// the start is no part of the first line, LF ends a line and is no part of it, and a last
// line without LF is still a line. What else a line loses (a CR, blanks) is each format's own.
#pragma once

#include <string>
#include <string_view>
#include <vector>

inline std::vector<std::string> ReferenceRawLines(std::string_view bytes) {
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    std::vector<std::string> lines;
    size_t start = 0;
    while (start < bytes.size()) {
        size_t end = bytes.find('\n', start);
        if (end == std::string_view::npos) {
            end = bytes.size();
        }
        lines.emplace_back(bytes.substr(start, end - start));
        start = end + 1;
    }
    return lines;
}
