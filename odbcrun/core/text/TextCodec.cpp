/*
 * Converts between the program's UTF-16 text and UTF-8 bytes. DecodeUtf8Sequence checks one
 * sequence and underlies the validator and both decoders. The decoders differ only in what an
 * invalid byte becomes: its own value in FromUtf8, U+DC00 plus the byte in FromNativeBytes.
 * ToNativeBytes and DisplayName find those kept bytes again with IsKeptByte.
 */
#include "odbcrun/core/text/TextCodec.h"

namespace odbcrun {

namespace {

// The code point's range picks the byte count: U+20AC, below 0x10000, gives E2 82 AC.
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

} // namespace

size_t DecodeUtf8Sequence(std::string_view bytes, char32_t& c) {
    const size_t n = bytes.empty() ? 0 : Utf8LeadLength(static_cast<unsigned char>(bytes[0]));
    if (n == 0 || bytes.size() < n) {
        return 0;
    }
    c = static_cast<unsigned char>(bytes[0]);
    if (n == 1) {
        return 1;
    }
    static constexpr char32_t kLeadMask[] = {0, 0, 0x1F, 0x0F, 0x07};
    static constexpr char32_t kMinimum[] = {0, 0, 0x80, 0x800, 0x10000};
    // The lead's mask keeps its payload bits and each continuation adds six: C3 A9 gives 0x03 << 6
    // | 0x29 = 0xE9.
    c &= kLeadMask[n];
    for (size_t i = 1; i < n; ++i) {
        const auto b = static_cast<unsigned char>(bytes[i]);
        if ((b & 0xC0) != 0x80) {
            return 0;
        }
        c = (c << 6) | (b & 0x3F);
    }
    if (c < kMinimum[n] || c > 0x10FFFF || (c >= 0xD800 && c <= 0xDFFF)) {
        return 0;
    }
    return n;
}

std::string ToUtf8(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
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

namespace {

constexpr char16_t kKeptByteBase = 0xDC00;

// Decodes UTF-8; a byte that starts no valid sequence is handed to invalidByte.
template <class InvalidByte>
std::u16string DecodeUtf8(std::string_view bytes, InvalidByte invalidByte) {
    std::u16string out;
    out.reserve(bytes.size());
    while (!bytes.empty()) {
        char32_t c;
        const size_t n = DecodeUtf8Sequence(bytes, c);
        // An invalid byte is consumed alone, so the bytes after it start afresh: E9 41 gives one
        // unit for E9, then 'A'.
        if (n == 0) {
            out += invalidByte(static_cast<unsigned char>(bytes[0]));
            bytes.remove_prefix(1);
            continue;
        }
        // Above the basic plane the code point is split into a pair: 0x1F600 gives D83D DE00.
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

bool IsHighSurrogate(char16_t c) {
    return c >= 0xD800 && c <= 0xDBFF;
}

// A byte FromNativeBytes kept: a low surrogate of the kept range that no high surrogate
// precedes. Bytes below 0x80 are always valid UTF-8, so only 0x80 to 0xFF are kept.
bool IsKeptByte(std::u16string_view text, size_t i) {
    const char16_t c = text[i];
    // A low surrogate right after a high one is half of a real pair, which ToUtf8 joins, not a
    // kept byte.
    return c >= kKeptByteBase + 0x80 && c <= kKeptByteBase + 0xFF &&
           (i == 0 || !IsHighSurrogate(text[i - 1]));
}

} // namespace

std::u16string FromUtf8(std::string_view bytes) {
    return DecodeUtf8(bytes, [](unsigned char b) { return static_cast<char16_t>(b); });
}

std::u16string FromNativeBytes(std::string_view bytes) {
    // 0xE9 becomes U+DCE9, a value no valid sequence decodes to, so it can't be mistaken for
    // decoded text.
    return DecodeUtf8(bytes,
                      [](unsigned char b) { return static_cast<char16_t>(kKeptByteBase + b); });
}

std::string ToNativeBytes(std::u16string_view text) {
    std::string out;
    out.reserve(text.size());
    size_t start = 0;
    for (size_t i = 0; i < text.size(); ++i) {
        // ToUtf8 would turn the lone surrogate into U+FFFD, so the text before each kept byte is
        // converted and the byte is written raw: U+DCE9 gives 0xE9.
        if (IsKeptByte(text, i)) {
            out += ToUtf8(text.substr(start, i - start));
            out += static_cast<char>(text[i] - kKeptByteBase);
            start = i + 1;
        }
    }
    out += ToUtf8(text.substr(start));
    return out;
}

std::u16string DisplayName(std::u16string_view name) {
    std::u16string out(name);
    for (size_t i = 0; i < out.size(); ++i) {
        // U+DCE9 shows as U+00E9, what FromUtf8 gives for the same byte.
        if (IsKeptByte(name, i))
            out[i] = static_cast<char16_t>(out[i] - kKeptByteBase);
    }
    return out;
}

bool IsValidUtf8(std::string_view bytes) {
    while (!bytes.empty()) {
        char32_t c;
        const size_t n = DecodeUtf8Sequence(bytes, c);
        if (n == 0) {
            return false;
        }
        bytes.remove_prefix(n);
    }
    return true;
}

size_t Utf8LeadLength(unsigned char lead) {
    // Continuation bytes and F8 to FF give 0; C0, C1 and F5 to F7 still claim a length and fail
    // DecodeUtf8Sequence's range checks.
    if (lead < 0x80) {
        return 1;
    }
    if ((lead & 0xE0) == 0xC0) {
        return 2;
    }
    if ((lead & 0xF0) == 0xE0) {
        return 3;
    }
    if ((lead & 0xF8) == 0xF0) {
        return 4;
    }
    return 0;
}

} // namespace odbcrun
