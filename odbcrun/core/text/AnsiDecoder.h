#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>

namespace odbcrun {

// Decoders of script text without a UTF-16 mark into UTF-16 code units. Each writes into
// out and never allocates, so a reader can run them over a stream a buffer at a time. The
// ASCII scans are defined here so that the decoders' inner loops inline them.

namespace ansi_detail {

// Index of the first byte above 0x7F among the 16 at in, or 16 when there is none.
inline size_t FirstHighByteOf16(const unsigned char* in) {
    constexpr uint64_t kHighBits = 0x8080808080808080ULL;
    uint64_t words[2];
    std::memcpy(words, in, 16);
    for (size_t w = 0; w < 2; ++w) {
        const uint64_t high = words[w] & kHighBits;
        if (high != 0) {
            const int bit = std::endian::native == std::endian::little ? std::countr_zero(high)
                                                                       : std::countl_zero(high);
            return 8 * w + static_cast<size_t>(bit) / 8;
        }
    }
    return 16;
}

} // namespace ansi_detail

// How many leading bytes of in (at most n) are ASCII.
inline size_t AsciiPrefixLength(const unsigned char* in, size_t n) {
    size_t i = 0;
    for (; i + 16 <= n; i += 16) {
        const size_t high = ansi_detail::FirstHighByteOf16(in + i);
        if (high < 16) {
            return i + high;
        }
    }
    while (i < n && in[i] < 0x80) {
        ++i;
    }
    return i;
}

// Widens the leading ASCII bytes of in (at most n) and returns how many there were; it
// stops at the first byte above 0x7F. It may write out[0..n) past that count.
inline size_t WidenAscii(const unsigned char* in, size_t n, char16_t* out) {
    size_t i = 0;
    // Sixteen bytes at a time, widened before they are looked at. Copied into a local
    // array, which can't overlap out, the widening vectorises; the bytes are looked at in
    // in itself so that the copy stays in a register.
    for (; i + 16 <= n; i += 16) {
        unsigned char bytes[16];
        std::memcpy(bytes, in + i, 16);
        for (size_t j = 0; j < 16; ++j) {
            out[i + j] = bytes[j];
        }
        const size_t high = ansi_detail::FirstHighByteOf16(in + i);
        if (high < 16) {
            return i + high;
        }
    }
    while (i < n && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

// Windows-1252: one code unit per byte. The five bytes the code page leaves undefined
// become the control characters of the same value.
void DecodeWindows1252(const unsigned char* in, size_t n, char16_t* out);

// UTF-8 until room code units are written or in is used up; consumed tells how many bytes
// were taken. A character outside the basic plane takes two units and may overrun room by
// one, so out must hold room + 1, and may be written that far. A sequence cut off by the
// end of in is left for the next call unless atEnd; a byte that starts no valid sequence
// is taken as ISO 8859-1, so no byte is ever lost.
size_t DecodeUtf8(const unsigned char* in, size_t n, bool atEnd, char16_t* out, size_t room,
                  size_t& consumed);

} // namespace odbcrun
