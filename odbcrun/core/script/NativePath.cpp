#include "odbcrun/core/script/NativePath.h"

#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <filesystem>
#include <system_error>

namespace odbcrun {

namespace {

bool IsSeparator(char16_t c) {
    return c == u'/' || c == u'\\';
}

} // namespace

std::string NativePath(std::u16string_view path) {
    std::u16string native(path);
    for (char16_t& c : native) {
        if (c == u'\\') {
            c = u'/';
        }
    }
    return ToNativeBytes(native);
}

std::u16string AbsolutePath(std::u16string_view path, std::u16string_view folder) {
    if (IsFullPathEntry(path) || (!path.empty() && path[0] == u'\\'))
        return std::u16string(path);
    while (path.size() >= 2 && path[0] == u'.' && IsSeparator(path[1]))
        path.remove_prefix(2);
    std::u16string full(folder);
    // The system's own separator, so a Windows path reads as one.
    if (full.empty() || !IsSeparator(full.back()))
        full += static_cast<char16_t>(std::filesystem::path::preferred_separator);
    full += path;
    return full;
}

std::u16string CurrentFolder() {
    std::error_code ec;
    // u8string gives the native bytes where names are bytes, and UTF-8 where they are
    // UTF-16 (Windows).
    const std::u8string name = std::filesystem::current_path(ec).u8string();
    return FromNativeBytes(
        std::string_view(reinterpret_cast<const char*>(name.data()), name.size()));
}

} // namespace odbcrun
