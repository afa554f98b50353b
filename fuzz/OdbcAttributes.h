#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

// Reads an ODBC connection string the way a driver does: attributes KEY=VALUE separated by
// ';'. A value that starts with '{' runs to the next single '}' ("}}" stands for one '}')
// and must be followed by ';' or the end; any other value runs to the next ';' and loses
// its leading and trailing blanks and tabs. Nothing when the string is malformed.
using OdbcAttributes = std::vector<std::pair<std::u16string, std::u16string>>;

inline std::optional<OdbcAttributes> ParseOdbcAttributes(std::u16string_view text) {
    OdbcAttributes attributes;
    size_t at = 0;
    while (at < text.size()) {
        const size_t equals = text.find(u'=', at);
        if (equals == std::u16string_view::npos) {
            return std::nullopt;
        }
        std::u16string key(text.substr(at, equals - at));
        at = equals + 1;
        std::u16string value;
        if (at < text.size() && text[at] == u'{') {
            ++at;
            for (;;) {
                if (at >= text.size()) {
                    return std::nullopt;
                }
                if (text[at] == u'}') {
                    if (at + 1 < text.size() && text[at + 1] == u'}') {
                        value += u'}';
                        at += 2;
                        continue;
                    }
                    ++at;
                    break;
                }
                value += text[at++];
            }
            if (at < text.size()) {
                if (text[at] != u';') {
                    return std::nullopt;
                }
                ++at;
            }
        } else {
            size_t end = text.find(u';', at);
            if (end == std::u16string_view::npos) {
                end = text.size();
            }
            std::u16string_view raw = text.substr(at, end - at);
            while (!raw.empty() && (raw.front() == u' ' || raw.front() == u'\t')) {
                raw.remove_prefix(1);
            }
            while (!raw.empty() && (raw.back() == u' ' || raw.back() == u'\t')) {
                raw.remove_suffix(1);
            }
            value = raw;
            at = end == text.size() ? end : end + 1;
        }
        attributes.emplace_back(std::move(key), std::move(value));
    }
    return attributes;
}
