#pragma once

#include <string>
#include <string_view>

// UTF-16 little-endian bytes of text, as a script or the error log holds them.
inline std::string Utf16Le(std::u16string_view text) {
    std::string bytes;
    for (const char16_t c : text) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    return bytes;
}
