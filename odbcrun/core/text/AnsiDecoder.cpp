#include "odbcrun/core/text/AnsiDecoder.h"

#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace odbcrun {

namespace {

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

// 0x80 to 0x9F; from 0xA0 on the code page matches ISO 8859-1.
constexpr char16_t kWindows1252High[32] = {
    0x20AC, 0x0081, 0x201A, 0x0192, 0x201E, 0x2026, 0x2020, 0x2021, 0x02C6, 0x2030, 0x0160,
    0x2039, 0x0152, 0x008D, 0x017D, 0x008F, 0x0090, 0x2018, 0x2019, 0x201C, 0x201D, 0x2022,
    0x2013, 0x2014, 0x02DC, 0x2122, 0x0161, 0x203A, 0x0153, 0x009D, 0x017E, 0x0178};

} // namespace

void DecodeWindows1252(const unsigned char* in, size_t n, char16_t* out) {
    // Widen everything as ISO 8859-1, then mend the few bytes where the code page differs,
    // looking for them a block at a time; both loops vectorise.
    constexpr size_t kBlock = 64;
    size_t start = 0;
    for (; start + kBlock <= n; start += kBlock) {
        unsigned char bytes[kBlock];
        std::memcpy(bytes, in + start, kBlock);
        char16_t wide[kBlock];
        unsigned char differs = 0;
        for (size_t i = 0; i < kBlock; ++i) {
            wide[i] = bytes[i];
            differs |= static_cast<unsigned char>((bytes[i] & 0xE0) == 0x80);
        }
        std::memcpy(out + start, wide, sizeof wide);
        if (differs) {
            for (size_t i = 0; i < kBlock; ++i) {
                if ((bytes[i] & 0xE0) == 0x80) {
                    out[start + i] = kWindows1252High[bytes[i] - 0x80];
                }
            }
        }
    }
    for (; start < n; ++start) {
        const unsigned char b = in[start];
        out[start] = (b & 0xE0) == 0x80 ? kWindows1252High[b - 0x80] : b;
    }
}

size_t DecodeUtf8(const unsigned char* in, size_t n, bool atEnd, char16_t* out, size_t room,
                  size_t& consumed) {
    size_t i = 0;
    size_t o = 0;
    while (o < room && i < n) {
        // Text is mostly ASCII, so each character above it is followed by a run.
        const size_t run = WidenAscii(in + i, std::min(n - i, room - o), out + o);
        i += run;
        o += run;
        if (o == room || i == n) {
            break;
        }
        const unsigned char b = in[i];
        // Two-byte characters are the common ones in Western text: decode them here.
        if (b >= 0xC2 && b < 0xE0 && i + 1 < n && IsContinuation(in[i + 1])) {
            out[o++] = static_cast<char16_t>(((b & 0x1F) << 6) | (in[i + 1] & 0x3F));
            i += 2;
            continue;
        }
        const size_t claimed = Utf8LeadLength(b);
        if (claimed > n - i && !atEnd) {
            break;
        }
        char32_t c;
        const size_t length =
            DecodeUtf8Sequence(std::string_view(reinterpret_cast<const char*>(in + i), n - i), c);
        if (length == 0) {
            out[o++] = in[i++];
        } else if (c >= 0x10000) {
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

} // namespace odbcrun
