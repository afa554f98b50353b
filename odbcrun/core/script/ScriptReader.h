#pragma once

#include "odbcrun/core/script/BatchSplitter.h"
#include "odbcrun/core/script/ScriptContent.h"

#include <atomic>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <string_view>

namespace odbcrun {

// Reads a script file as a stream of UTF-16 text, a buffer at a time, so that memory does
// not grow with the file. FF FE starts UTF-16 little-endian text and EF BB BF UTF-8 text;
// without either mark the bytes are UTF-8 when they are valid UTF-8 throughout, otherwise
// Windows-1252. The file is read to its end, however it has grown since it was listed.
class ScriptReader : public ProgressMeter {
public:
    // runState > 0 cuts short the look ahead that decides the encoding.
    explicit ScriptReader(const std::atomic<int>& runState) : m_runState(runState) {}

    // False when the file can't be opened or is no regular file (a folder, FIFO, device).
    bool Open(const std::u16string& path);

    // The next piece of text, empty once the text has ended; false when a read failed.
    // The piece stays valid until the next call.
    bool Next(std::u16string_view& text);

    void Close() { m_file.reset(); }

    // The bytes read so far, mark included: all of the file once Next gave the empty piece.
    const ScriptContent& Content() const { return m_content; }

    // UTF-16 text: code units scanned of those the file held when it was opened. ANSI
    // text: bytes, those of the pieces scanned whole and, inside the last piece, its bytes
    // in proportion to its units scanned (exact for one byte a unit, close for UTF-8).
    int PercentAt(uint64_t scanned) const override;

private:
    // Ascii: text without a mark whose bytes have all been ASCII so far; the first other
    // byte decides between Utf8 and Windows1252.
    enum class Encoding { Utf16, Ascii, Utf8, Windows1252 };

    struct FileCloser {
        void operator()(std::FILE* f) const { std::fclose(f); }
    };

    bool NextUtf16(std::u16string_view& text);
    bool NextAnsi(std::u16string_view& text);
    bool Refill();
    bool DecideAnsiEncoding();

    const std::atomic<int>& m_runState;
    std::unique_ptr<std::FILE, FileCloser> m_file;
    Encoding m_encoding = Encoding::Ascii;
    bool m_eof = false;
    bool m_readFailed = false;
    ScriptContent m_content; // fed by every read but the encoding's look ahead

    std::unique_ptr<unsigned char[]> m_raw; // bytes of ANSI text not yet decoded
    size_t m_rawPos = 0;
    size_t m_rawLen = 0;
    uint64_t m_rawOffset = 0; // offset in the text of m_raw[0]

    std::unique_ptr<char16_t[]> m_units; // the piece Next hands out
    bool m_hasOddByte = false;           // UTF-16: a byte waiting for its pair
    unsigned char m_oddByte = 0;

    uint64_t m_textBytes = 0; // size of the text after its mark when the file was opened
    uint64_t m_consumedBytes = 0;
    uint64_t m_unitsOut = 0;
    // Where the last ANSI piece began, in bytes and in units.
    uint64_t m_pieceStartBytes = 0;
    uint64_t m_pieceStartUnits = 0;
};

} // namespace odbcrun
