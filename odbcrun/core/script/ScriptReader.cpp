/*
 * Reads a script file as pieces of UTF-16 text and maps scanned units back to its bytes for
 * progress. Open checks and measures the file and picks the encoding from its first three bytes:
 * FF FE gives UTF-16, EF BB BF gives UTF-8, and anything else starts as ASCII until
 * DecideAnsiEncoding settles on UTF-8 or Windows-1252. Next then returns decoded pieces until an
 * empty one marks the end, feeding each byte it reads into the ScriptContent once. PercentAt uses
 * the bounds of the last ANSI piece that Next recorded.
 */
#include "odbcrun/core/script/ScriptReader.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/AnsiDecoder.h"
#include "odbcrun/core/text/Utf8Validator.h"

#include <algorithm>
#include <bit>
#include <cstring>

namespace odbcrun {

namespace {

constexpr size_t kRawBytes = 64 * 1024;
constexpr size_t kUtf16Units = 32 * 1024;
// ANSI pieces end where a progress interval does; UTF-8 may overrun that by one unit.
constexpr size_t kAnsiUnits = BatchSplitter::kProgressInterval + 1;
// One unit more than the larger piece: 32769 units, shared by both paths.
constexpr size_t kUnits = std::max(kUtf16Units, kAnsiUnits) + 1;

} // namespace

bool ScriptReader::Open(const std::u16string& path) {
    const std::string native = NativePath(path);
    // A FIFO would block the open, a device would never end.
    if (common::FileKindAt(native) != common::FileKind::Regular) {
        return false;
    }
    std::FILE* file = common::OpenNativeFile(native, "rb");
    if (!file) {
        return false;
    }
    m_file.reset(file);
    // Reads go straight into our own buffers.
    std::setvbuf(file, nullptr, _IONBF, 0);

    // A failed seek leaves the size at 0, and PercentOf then reports 100 throughout.
    uint64_t size = 0;
    if (common::SeekFile(file, 0, SEEK_END) == 0) {
        const std::int64_t end = common::TellFile(file);
        size = end > 0 ? static_cast<uint64_t>(end) : 0;
    }
    common::SeekFile(file, 0, SEEK_SET);

    m_raw = std::make_unique<unsigned char[]>(kRawBytes);
    m_units = std::make_unique<char16_t[]>(kUnits);

    // The first three bytes are hashed here, because every later read starts after them.
    const size_t got = std::fread(m_raw.get(), 1, 3, file);
    m_content.Feed(m_raw.get(), got);
    if (got < 3) {
        m_readFailed = std::ferror(file) != 0;
        m_eof = true;
    }
    if (got >= 2 && m_raw[0] == 0xFF && m_raw[1] == 0xFE) {
        m_encoding = Encoding::Utf16;
        m_textBytes = size - std::min<uint64_t>(size, 2);
        // A third byte is the first half of the first unit, so it is carried into NextUtf16.
        m_hasOddByte = got == 3;
        m_oddByte = m_raw[2];
    } else if (got == 3 && m_raw[0] == 0xEF && m_raw[1] == 0xBB && m_raw[2] == 0xBF) {
        m_encoding = Encoding::Utf8;
        m_textBytes = size - std::min<uint64_t>(size, 3);
    } else {
        m_encoding = Encoding::Ascii;
        m_textBytes = size;
        // Without a mark these bytes are text, so they stay in the raw buffer for NextAnsi.
        m_rawLen = got;
    }
    return true;
}

bool ScriptReader::Next(std::u16string_view& text) {
    text = {};
    if (m_readFailed) {
        return false;
    }
    return m_encoding == Encoding::Utf16 ? NextUtf16(text) : NextAnsi(text);
}

int ScriptReader::PercentAt(uint64_t scanned) const {
    // UTF-16 progress counts units directly against the unit total; for example, 5 text bytes make
    // 3 units.
    if (m_encoding == Encoding::Utf16) {
        // An odd last byte still makes a code unit of its own.
        return PercentOf(scanned, (m_textBytes + 1) / 2);
    }
    // A scan past the last piece, or an empty piece, is measured by all the bytes consumed.
    if (scanned >= m_unitsOut || m_unitsOut == m_pieceStartUnits)
        return PercentOf(m_consumedBytes, m_textBytes);
    // Inside the last piece, its bytes are spread evenly over its units. A piece from unit 20000
    // at byte 25000 to unit 30000 at byte 40000 puts unit 25000 at byte 32500.
    const uint64_t into = scanned > m_pieceStartUnits ? scanned - m_pieceStartUnits : 0;
    const uint64_t bytes = m_pieceStartBytes + into * (m_consumedBytes - m_pieceStartBytes) /
                                                   (m_unitsOut - m_pieceStartUnits);
    return PercentOf(bytes, m_textBytes);
}

bool ScriptReader::NextUtf16(std::u16string_view& text) {
    auto* bytes = reinterpret_cast<unsigned char*>(m_units.get());
    size_t have = 0;
    if (m_hasOddByte) {
        bytes[have++] = m_oddByte;
        m_hasOddByte = false;
    }
    if (!m_eof) {
        const size_t want = kUtf16Units * 2 - have;
        const size_t got = std::fread(bytes + have, 1, want, m_file.get());
        // The carried odd byte was hashed when it was first read, so only the new bytes are fed.
        m_content.Feed(bytes + have, got);
        if (got < want) {
            if (std::ferror(m_file.get())) {
                m_readFailed = true;
                return false;
            }
            m_eof = true;
        }
        have += got;
    }
    size_t units = have / 2;
    // The FF FE mark means little-endian units, so a big-endian host swaps the bytes of each unit.
    if constexpr (std::endian::native == std::endian::big) {
        for (size_t i = 0; i < units; ++i) {
            m_units[i] = static_cast<char16_t>((m_units[i] << 8) | (m_units[i] >> 8));
        }
    }
    if (have % 2 != 0) {
        if (m_eof) {
            // A byte without its pair is shown, not dropped.
            m_units[units++] = u'\uFFFD';
        } else {
            m_oddByte = bytes[have - 1];
            m_hasOddByte = true;
        }
    }
    m_unitsOut += units;
    text = std::u16string_view(m_units.get(), units);
    return true;
}

bool ScriptReader::NextAnsi(std::u16string_view& text) {
    m_pieceStartBytes = m_consumedBytes;
    m_pieceStartUnits = m_unitsOut;
    char16_t* const out = m_units.get();
    // Pieces end on progress boundaries. With 23456 units out, room is 6544 and the piece ends at
    // unit 30000, so Scan's PercentAt call there falls at, or just inside, a piece's end.
    const size_t room = BatchSplitter::kProgressInterval -
                        static_cast<size_t>(m_unitsOut % BatchSplitter::kProgressInterval);
    size_t written = 0;
    while (written < room) {
        if (m_rawPos == m_rawLen) {
            if (m_eof) {
                break;
            }
            if (!Refill()) {
                return false;
            }
            continue;
        }
        const unsigned char* in = m_raw.get() + m_rawPos;
        const size_t available = m_rawLen - m_rawPos;
        const size_t want = std::min(available, room - written);
        switch (m_encoding) {
        case Encoding::Ascii: {
            const size_t n = WidenAscii(in, want, out + written);
            written += n;
            m_rawPos += n;
            // Fewer units than bytes means a byte above 0x7F was met. Once the encoding is chosen,
            // the loop decodes on from that byte.
            if (n < want && !DecideAnsiEncoding()) {
                return false;
            }
            break;
        }
        case Encoding::Windows1252:
            DecodeWindows1252(in, want, out + written);
            written += want;
            m_rawPos += want;
            break;
        case Encoding::Utf8: {
            size_t used;
            // All available bytes are offered, since a multibyte sequence yields fewer units than
            // bytes.
            written += DecodeUtf8(in, available, m_eof, out + written, room - written, used);
            m_rawPos += used;
            // Nothing taken: a sequence is cut by the buffer's end.
            if (used == 0 && !Refill()) {
                return false;
            }
            break;
        }
        case Encoding::Utf16:
            break;
        }
    }
    m_unitsOut += written;
    // The position of the next undecoded byte, counted from the text's start as m_textBytes is.
    m_consumedBytes = m_rawOffset + m_rawPos;
    text = std::u16string_view(out, written);
    return true;
}

bool ScriptReader::Refill() {
    // Unread bytes, such as a cut UTF-8 sequence, move to the front. m_rawOffset grows by what was
    // used, so offset plus position stays absolute.
    const size_t kept = m_rawLen - m_rawPos;
    std::memmove(m_raw.get(), m_raw.get() + m_rawPos, kept);
    m_rawOffset += m_rawPos;
    m_rawPos = 0;
    m_rawLen = kept;
    if (m_eof) {
        return true;
    }
    const size_t want = kRawBytes - kept;
    const size_t got = std::fread(m_raw.get() + kept, 1, want, m_file.get());
    m_content.Feed(m_raw.get() + kept, got);
    m_rawLen += got;
    if (got < want) {
        if (std::ferror(m_file.get())) {
            m_readFailed = true;
            return false;
        }
        m_eof = true;
    }
    return true;
}

// Called at the first byte above 0x7F. Everything before it was ASCII, which reads the
// same in both code pages, so the text is UTF-8 exactly when the rest of the file is.
// The look ahead reads on from the buffer's end and then returns there; an invalid
// sequence ends it early, which is how Windows-1252 text usually shows itself.
bool ScriptReader::DecideAnsiEncoding() {
    Utf8Validator validator;
    bool valid = validator.Feed(m_raw.get() + m_rawPos, m_rawLen - m_rawPos);
    if (valid && !m_eof) {
        std::FILE* file = m_file.get();
        // Look-ahead bytes are not fed to m_content. After the seek back, Refill reads and hashes
        // them again, so each byte counts once.
        const std::int64_t resume = common::TellFile(file);
        auto scratch = std::make_unique<unsigned char[]>(kRawBytes);
        size_t got;
        // A stop request ends the look-ahead early instead of waiting for the whole file.
        while (valid && m_runState.load(std::memory_order_relaxed) <= 0 &&
               (got = std::fread(scratch.get(), 1, kRawBytes, file)) > 0) {
            valid = validator.Feed(scratch.get(), got);
        }
        if (resume < 0 || std::ferror(file) || common::SeekFile(file, resume, SEEK_SET) != 0) {
            m_readFailed = true;
            return false;
        }
    }
    m_encoding = valid && validator.Finish() ? Encoding::Utf8 : Encoding::Windows1252;
    return true;
}

} // namespace odbcrun
