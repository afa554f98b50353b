#pragma once

#include "odbcrun/core/errorlog/ErrorLogRecords.h"
#include "odbcrun/core/text/ContentHash.h"

#include <cstddef>
#include <cstdint>
#include <istream>
#include <string>
#include <string_view>

namespace odbcrun {

enum class ErrorLogEncoding { UTF16_LE, UTF16_BE, UTF8, WINDOWS_1252 };

// "UTF-16 little-endian" and the like.
const char* ErrorLogEncodingName(ErrorLogEncoding encoding);

// How a log's bytes are to be read: the encoding, the length of its byte-order mark, and
// whether the encoding was told without a mark (UTF-16 by its NUL bytes).
struct ErrorLogFormat {
    ErrorLogEncoding m_encoding = ErrorLogEncoding::UTF8;
    size_t m_nMarkLength = 0;
    bool m_bUnmarkedUtf16 = false;
};

// The bytes of a log's start that tell its format.
constexpr size_t kErrorLogHead = 4096;

// The format of a log from its first bytes (head) and whether all of it after a UTF-8
// mark is valid UTF-8. A log without a mark is UTF-16 when a quarter or more of the bytes
// of one parity are NUL and the other parity holds a quarter as many at most: big-endian
// when the NULs come first.
ErrorLogFormat ErrorLogFormatOf(std::string_view head, bool validUtf8);
// The same, all of the log at hand.
ErrorLogFormat ErrorLogFormatOf(std::string_view head, std::string_view whole);

// Turns a log's bytes after its mark into UTF-16, fed a buffer at a time: a code unit or a
// UTF-8 sequence split between two buffers is held for the next. A lone byte left at the
// end of UTF-16 becomes U+FFFD.
class ErrorLogDecoder {
public:
    explicit ErrorLogDecoder(ErrorLogEncoding encoding) : m_encoding(encoding) {}
    void Feed(std::string_view bytes, std::u16string& out);
    void Finish(std::u16string& out);

private:
    ErrorLogEncoding m_encoding;
    std::string m_pending;
};

// What a rerun learns of a log before it reads its records: its size, a hash of its bytes
// (which tells an edited log from the one a stopped rerun read) and its format.
struct ErrorLogSurvey {
    uint64_t m_nSize = 0;
    uint64_t m_nHash = 0;
    ErrorLogFormat m_format;
};

// Reads the whole log once, a buffer at a time; false when a read failed.
bool SurveyErrorLog(std::istream& in, ErrorLogSurvey& survey);

// The records of a log read from a stream a buffer at a time: only the buffer, the line
// being read and the record being gathered are held, whatever the log's size.
class ErrorLogReader {
public:
    ErrorLogReader(std::istream& in, const ErrorLogFormat& format, size_t bufferSize = 65536);

    // The next record; false at the end or when a read failed (Failed()).
    bool Next(ErrorLogRecord& record);
    bool Failed() const { return m_bFailed; }
    // The most code units of text held at once so far.
    size_t HighWater() const { return m_nHighWater; }

private:
    // Reads the next buffer into the parser; false at the end.
    bool Fill();

    std::istream& m_in;
    ErrorLogDecoder m_decoder;
    ErrorLogParser m_parser;
    std::string m_buffer;
    std::u16string m_text; // decoded text not yet given to the parser as lines
    size_t m_nSkip;        // mark bytes still to skip
    bool m_bEnded = false;
    bool m_bFailed = false;
    size_t m_nHighWater = 0;
};

} // namespace odbcrun
