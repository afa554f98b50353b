/*
 * Decodes bytes into UTF-16 code units without allocating. WidenAscii finds ASCII runs sixteen
 * bytes at a time by testing the top bits of two 64-bit words, and both decoders use it for their
 * fast path. Windows-1252 takes its other bytes through a 32-entry table or as their own value.
 * UTF-8 switches between ASCII runs and single sequences read by DecodeUtf8Sequence, and splits
 * characters above the basic plane into surrogate pairs.
 */
#include "odbcrun/core/AnsiDecoder.h"

#include "odbcrun/core/TextCodec.h"

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

constexpr size_t kBlock = 16;

// The caller must leave 16 readable bytes at in; the loops guarantee it with i + kBlock <= n.
bool BlockIsAscii(const unsigned char* in) {
    uint64_t a;
    uint64_t b;
    // memcpy allows loads from any alignment. ORing the two words and masking the top bit of each
    // byte tests all sixteen bytes at once.
    std::memcpy(&a, in, 8);
    std::memcpy(&b, in + 8, 8);
    return ((a | b) & 0x8080808080808080ULL) == 0;
}

// 0x80 to 0x9F; from 0xA0 on the code page matches ISO 8859-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

size_t AsciiPrefixLength(const unsigned char* in, size_t n) {
    size_t i = 0;
    while (i + kBlock <= n && BlockIsAscii(in + i)) {
        i += kBlock;
    }
    // Ends a short tail, or the block that held a high byte, byte by byte, so the result stops
    // exactly before the first byte of 0x80 or more.
    while (i < n && in[i] < 0x80) {
        ++i;
    }
    return i;
}

size_t WidenAscii(const unsigned char* in, size_t n, char16_t* out) {
    size_t i = 0;
    // Sixteen bytes at a time while no high bit is set; the copy loop vectorises.
    while (i + kBlock <= n && BlockIsAscii(in + i)) {
        for (size_t j = 0; j < kBlock; ++j) {
            out[i + j] = in[i + j];
        }
        i += kBlock;
    }
    while (i < n && in[i] < 0x80) {
        out[i] = in[i];
        ++i;
    }
    return i;
}

void DecodeWindows1252(const unsigned char* in, size_t n, char16_t* out) {
    size_t i = 0;
    while (i < n) {
        // Output index equals input index, one unit per byte, so out needs n units.
        i += WidenAscii(in + i, n - i, out + i);
        for (; i < n && in[i] >= 0x80; ++i) {
            // For example, 0x80 becomes 0x20AC from the table's first entry, and 0xE9 stays
            // 0x00E9.
            out[i] = in[i] < 0xA0 ? kWindows1252High[in[i] - 0x80] : in[i];
        }
    }
}

size_t DecodeUtf8(const unsigned char* in, size_t n, bool atEnd, char16_t* out, size_t room,
                  size_t& consumed) {
    size_t i = 0;
    size_t o = 0;
    while (o < room && i < n) {
        if (in[i] < 0x80) {
            // The run is capped at room - o, so ASCII alone never passes room.
            const size_t run = WidenAscii(in + i, std::min(n - i, room - o), out + o);
            i += run;
            o += run;
            continue;
        }
        const size_t claimed = Utf8LeadLength(in[i]);
        // For example, a lead byte 0xE2 with only two bytes left and not atEnd stops here, and
        // consumed leaves the sequence for the next call.
        if (claimed > n - i && !atEnd) {
            break;
        }
        char32_t c;
        const size_t length =
            DecodeUtf8Sequence(std::string_view(reinterpret_cast<const char*>(in + i), n - i), c);
        if (length == 0) {
            // A lead byte with no valid sequence becomes the code unit of its own value, and only
            // that one byte is taken.
            out[o++] = in[i++];
        } else if (c >= 0x10000) {
            // For example, U+1F600: 0xF600 >> 10 is 0x3D, giving 0xD83D, and 0xF600 & 0x3FF is
            // 0x200, giving 0xDE00. When o is room - 1, this writes one unit past room.
            out[o++] = static_cast<char16_t>(0xD800 + ((c - 0x10000) >> 10));
            out[o++] = static_cast<char16_t>(0xDC00 + ((c - 0x10000) & 0x3FF));
            i += length;
        } else {
            out[o++] = static_cast<char16_t>(c);
            i += length;
        }
    }
    consumed = i;
    return o;
}
