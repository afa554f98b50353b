#pragma once

#include <cstddef>
#include <string>
#include <string_view>

// How a script's bytes become text, written from the reading rules as plainly as possible:
// FF FE starts UTF-16 little-endian (a last byte without its pair becomes U+FFFD); EF BB BF
// starts UTF-8; without a mark the bytes are UTF-8 when all of them are well-formed UTF-8,
// else Windows-1252. In UTF-8 text a byte that starts no well-formed sequence stands for
// itself (ISO 8859-1).
namespace reference_decoder {

inline unsigned char At(std::string_view bytes, size_t i) {
    return i < bytes.size() ? static_cast<unsigned char>(bytes[i]) : 0;
}

inline bool In(unsigned char b, unsigned lo, unsigned hi) {
    return b >= lo && b <= hi;
}

// The length of the well-formed sequence at bytes[i] by the table of well-formed UTF-8
// byte sequences, or 0.
inline size_t WellFormedLength(std::string_view bytes, size_t i) {
    const unsigned char b0 = At(bytes, i);
    const size_t left = bytes.size() - i;
    if (b0 <= 0x7F) {
        return 1;
    }
    if (In(b0, 0xC2, 0xDF)) {
        return left >= 2 && In(At(bytes, i + 1), 0x80, 0xBF) ? 2 : 0;
    }
    if (In(b0, 0xE0, 0xEF)) {
        const unsigned lo = b0 == 0xE0 ? 0xA0 : 0x80;
        const unsigned hi = b0 == 0xED ? 0x9F : 0xBF;
        return left >= 3 && In(At(bytes, i + 1), lo, hi) && In(At(bytes, i + 2), 0x80, 0xBF) ? 3
                                                                                             : 0;
    }
    if (In(b0, 0xF0, 0xF4)) {
        const unsigned lo = b0 == 0xF0 ? 0x90 : 0x80;
        const unsigned hi = b0 == 0xF4 ? 0x8F : 0xBF;
        return left >= 4 && In(At(bytes, i + 1), lo, hi) && In(At(bytes, i + 2), 0x80, 0xBF) &&
                       In(At(bytes, i + 3), 0x80, 0xBF)
                   ? 4
                   : 0;
    }
    return 0;
}

inline void AppendCodePoint(std::u16string& out, char32_t c) {
    if (c >= 0x10000) {
        c -= 0x10000;
        out += static_cast<char16_t>(0xD800 + (c >> 10));
        out += static_cast<char16_t>(0xDC00 + (c & 0x3FF));
    } else {
        out += static_cast<char16_t>(c);
    }
}

inline std::u16string Utf8(std::string_view bytes) {
    std::u16string out;
    size_t i = 0;
    while (i < bytes.size()) {
        const size_t n = WellFormedLength(bytes, i);
        if (n == 0) {
            out += static_cast<char16_t>(At(bytes, i));
            ++i;
            continue;
        }
        static constexpr unsigned char kLeadBits[] = {0, 0x7F, 0x1F, 0x0F, 0x07};
        char32_t c = At(bytes, i) & kLeadBits[n];
        for (size_t j = 1; j < n; ++j) {
            c = (c << 6) | (At(bytes, i + j) & 0x3F);
        }
        AppendCodePoint(out, c);
        i += n;
    }
    return out;
}

inline bool AllWellFormed(std::string_view bytes) {
    for (size_t i = 0; i < bytes.size();) {
        const size_t n = WellFormedLength(bytes, i);
        if (n == 0) {
            return false;
        }
        i += n;
    }
    return true;
}

inline std::u16string Windows1252(std::string_view bytes) {
    // 0x80 to 0x9F; the five bytes the code page leaves out stand for themselves.
    static constexpr char16_t kHigh[32] = {
        u'\u20AC', u'\u0081', u'\u201A', u'\u0192', u'\u201E', u'\u2026', u'\u2020', u'\u2021',
        u'\u02C6', u'\u2030', u'\u0160', u'\u2039', u'\u0152', u'\u008D', u'\u017D', u'\u008F',
        u'\u0090', u'\u2018', u'\u2019', u'\u201C', u'\u201D', u'\u2022', u'\u2013', u'\u2014',
        u'\u02DC', u'\u2122', u'\u0161', u'\u203A', u'\u0153', u'\u009D', u'\u017E', u'\u0178'};
    std::u16string out;
    for (const char ch : bytes) {
        const auto b = static_cast<unsigned char>(ch);
        out += In(b, 0x80, 0x9F) ? kHigh[b - 0x80] : static_cast<char16_t>(b);
    }
    return out;
}

inline std::u16string Utf16Le(std::string_view bytes) {
    std::u16string out;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        out += static_cast<char16_t>(At(bytes, i) | (At(bytes, i + 1) << 8));
    }
    if (bytes.size() % 2 != 0) {
        out += u'\uFFFD';
    }
    return out;
}

} // namespace reference_decoder

inline std::u16string ReferenceDecode(std::string_view bytes) {
    using namespace reference_decoder;
    if (bytes.size() >= 2 && At(bytes, 0) == 0xFF && At(bytes, 1) == 0xFE) {
        return Utf16Le(bytes.substr(2));
    }
    if (bytes.size() >= 3 && At(bytes, 0) == 0xEF && At(bytes, 1) == 0xBB && At(bytes, 2) == 0xBF) {
        return Utf8(bytes.substr(3));
    }
    return AllWellFormed(bytes) ? Utf8(bytes) : Windows1252(bytes);
}
