/*
 * Converts between UTF-16 and UTF-8 and checks UTF-8. ValidSequence decodes one strict sequence at
 * a time. FromUtf8 uses it and falls back to one byte per code unit for input it rejects.
 * IsValidUtf8 uses it to stop at the first rejected byte. ToUtf8 pairs surrogates before encoding
 * and puts U+FFFD for a surrogate left alone.
 */
#include "odbcrun/core/TextCodec.h"

namespace {

// Uses the fewest bytes for the value: U+00E9 becomes C3 A9, and U+20AC becomes E2 82 AC.
void AppendUtf8(std::string& out, char32_t c) {
    if (c < 0x80) {
        out += static_cast<char>(c);
    } else if (c < 0x800) {
        out += static_cast<char>(0xC0 | (c >> 6));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        out += static_cast<char>(0xE0 | (c >> 12));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        out += static_cast<char>(0xF0 | (c >> 18));
        out += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        out += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        out += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Length of the valid UTF-8 sequence at the start of bytes, or 0 when there is none
// (overlong forms, surrogates and values above U+10FFFF are invalid).
size_t ValidSequence(std::string_view bytes, char32_t& c) {
    // The caller must pass at least one byte.
    const auto b0 = static_cast<unsigned char>(bytes[0]);
    size_t n;
    char32_t min;
    if (b0 < 0x80) {
        c = b0;
        return 1;
    } else if ((b0 & 0xE0) == 0xC0) {
        n = 2, min = 0x80, c = b0 & 0x1F;
    } else if ((b0 & 0xF0) == 0xE0) {
        n = 3, min = 0x800, c = b0 & 0x0F;
    } else if ((b0 & 0xF8) == 0xF0) {
        n = 4, min = 0x10000, c = b0 & 0x07;
    } else {
        return 0;
    }
    if (bytes.size() < n) {
        return 0;
    }
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    // The minimum rejects overlong forms: C0 80 decodes to 0, which is below 0x80, so 0 is
    // returned.
    if (c < min || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return n;
}

} // namespace

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // A high surrogate followed by a low one forms one code point: D83D DE00 gives 0x1F600,
        // which is written as four bytes.
        char32_t c = text[i];
        if (c >= 0xD800 && c <= 0xDBFF && i + 1 < text.size() && text[i + 1] >= 0xDC00 &&
            text[i + 1] <= 0xDFFF) {
            c = 0x10000 + ((c - 0xD800) << 10) + (text[i + 1] - 0xDC00);
            ++i;
        } else if (c >= 0xD800 && c <= 0xDFFF) {
            c = 0xFFFD;
        }
        AppendUtf8(out, c);
    }
    return out;
}

std::u16string FromUtf8(std::string_view bytes) {
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c;
        size_t n = ValidSequence(bytes, c);
        // A rejected byte becomes the code unit of the same value: a lone E9 gives U+00E9, and
        // decoding goes on at the next byte.
        if (n == 0) {
            c = static_cast<unsigned char>(bytes[0]);
            n = 1;
        }
        // Code points above U+FFFF are split back into a surrogate pair, the reverse of ToUtf8's
        // joining.
        if (c >= 0x10000) {
            out += static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out += static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
        } else {
            out += static_cast<char16_t>(c);
        }
        bytes.remove_prefix(n);
    }
    return out;
}

// Empty input is valid.
bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t c;
        const size_t n = ValidSequence(bytes, c);
        if (n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}
