/*
 * Scans a driver browse result once, from the first key up to its closing brace, and splits the
 * names at commas.
 */
#include "odbcrun/core/server/BrowseResult.h"

namespace odbcrun {

std::vector<std::u16string> ParseBrowseResult(std::u16string_view text) {
    static constexpr std::u16string_view key = u"SERVER:Server={";
    std::vector<std::u16string> names;
    const auto start = text.find(key);
    if (start == std::u16string_view::npos)
        return names;
    std::u16string name;
    for (char16_t c : text.substr(start + key.size())) {
        if (c == u'}')
            break;
        if (c == u',') {
            names.push_back(std::move(name));
            name.clear();
        } else {
            name += c;
        }
    }
    // A trailing comma leaves name empty, so "{a,}" gives only "a", while "{a,,b}" keeps the empty
    // middle name and "{}" gives nothing.
    if (!name.empty())
        names.push_back(std::move(name));
    return names;
}

} // namespace odbcrun
