#pragma once

#include "odbcrun/core/text/TextCodec.h"

#include <cstdint>
#include <cstdio>
#include <string>

using namespace odbcrun;

// Writes a script shaped like recovered data: a start marker, then INSERT lines with a
// "go" every 300 lines, up to about the given size in bytes.
// Windows1252 and Utf8 are the two kinds of "ANSI" script, without a mark; Utf8Marked
// starts with EF BB BF.
enum class ScriptEncoding { Utf16, Windows1252, Utf8, Utf8Marked };

inline const char* EncodingName(ScriptEncoding encoding) {
    switch (encoding) {
    case ScriptEncoding::Utf16:
        return "utf16";
    case ScriptEncoding::Windows1252:
        return "cp1252";
    case ScriptEncoding::Utf8:
        return "utf8";
    case ScriptEncoding::Utf8Marked:
        return "utf8bom";
    }
    return "";
}

inline void AppendEncoded(std::string& out, const std::u16string& text, ScriptEncoding encoding) {
    switch (encoding) {
    case ScriptEncoding::Utf16:
        for (const char16_t c : text) {
            out += static_cast<char>(c & 0xFF);
            out += static_cast<char>(c >> 8);
        }
        break;
    case ScriptEncoding::Windows1252:
        // The generated text keeps to ISO 8859-1, where the code page is the same.
        for (const char16_t c : text) {
            out += static_cast<char>(c);
        }
        break;
    case ScriptEncoding::Utf8:
    case ScriptEncoding::Utf8Marked:
        out += ToUtf8(text);
        break;
    }
}

inline std::u16string Ascii(const std::string& text) {
    return std::u16string(text.begin(), text.end());
}

// False when the file can't be written.
inline bool WriteScript(const std::string& path, uint64_t bytes, ScriptEncoding encoding) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (!file) {
        return false;
    }
    std::string block = encoding == ScriptEncoding::Utf16        ? "\xFF\xFE"
                        : encoding == ScriptEncoding::Utf8Marked ? "\xEF\xBB\xBF"
                                                                 : "";
    AppendEncoded(block, u"begin transaction --script start\r\n", encoding);
    uint64_t written = 0;
    bool ok = true;
    for (uint64_t line = 0; ok && written + block.size() < bytes; ++line) {
        const std::u16string text =
            u"INSERT INTO [dbo].[Customers] ([CustomerID], [CompanyName], [City], [Balance]) "
            u"VALUES (" +
            Ascii(std::to_string(line)) + u", N'M\u00fcller & S\u00f6hne GmbH', N'Z\u00fcrich', " +
            Ascii(std::to_string(line % 100000)) + u".25)\r\n";
        AppendEncoded(block, text, encoding);
        if (line % 300 == 299) {
            AppendEncoded(block, u"go\r\n", encoding);
        }
        if (block.size() >= (1 << 20)) {
            ok = std::fwrite(block.data(), 1, block.size(), file) == block.size();
            written += block.size();
            block.clear();
        }
    }
    AppendEncoded(block, u"commit transaction --script stop\r\ngo\r\n", encoding);
    ok = ok && std::fwrite(block.data(), 1, block.size(), file) == block.size();
    return std::fclose(file) == 0 && ok;
}
