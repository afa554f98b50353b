/*
 * Works out how a log's bytes are encoded and turns them into records. SurveyErrorLog reads a
 * whole stream once for its size, hash and format. ErrorLogFormatOf picks the format from the
 * byte-order mark, the NUL pattern of the first kErrorLogHead bytes, and whether the text after
 * any UTF-8 mark is valid UTF-8. ErrorLogReader then reads a stream with that format: each buffer
 * drops what is left of the mark and goes through ErrorLogDecoder, which holds bytes split between
 * buffers. The decoded text reaches ErrorLogParser a whole line at a time, and its unfinished tail
 * waits for the next buffer.
 */
#include "odbcrun/core/errorlog/ErrorLogReader.h"

#include "odbcrun/core/text/AnsiDecoder.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/core/text/Utf8Validator.h"

#include <algorithm>

namespace odbcrun {

namespace {

constexpr std::string_view kUtf8Mark = "\xEF\xBB\xBF";

// Where a UTF-8 sequence cut off by the end of bytes starts; bytes.size() when none is.
size_t CutSequenceStart(std::string_view bytes) {
    // Only the last three bytes are looked at, since a UTF-8 sequence of at most four bytes that
    // the end cuts short has its lead among them. Walking back, the first byte that is not a
    // continuation byte is the lead. If the length it announces runs past the end, its position is
    // returned so those bytes are held. Otherwise nothing is cut, and the result is bytes.size().
    const size_t lowest = bytes.size() < 3 ? 0 : bytes.size() - 3;
    for (size_t i = bytes.size(); i > lowest; --i) {
        const auto b = static_cast<unsigned char>(bytes[i - 1]);
        if ((b & 0xC0) != 0x80) {
            const size_t length = Utf8LeadLength(b);
            return length > bytes.size() - (i - 1) ? i - 1 : bytes.size();
        }
    }
    return bytes.size();
}

} // namespace

const char* ErrorLogEncodingName(ErrorLogEncoding encoding) {
    switch (encoding) {
    case ErrorLogEncoding::UTF16_LE:
        return "UTF-16 little-endian";
    case ErrorLogEncoding::UTF16_BE:
        return "UTF-16 big-endian";
    case ErrorLogEncoding::UTF8:
        return "UTF-8";
    case ErrorLogEncoding::WINDOWS_1252:
        return "Windows-1252";
    }
    return "";
}

ErrorLogFormat ErrorLogFormatOf(std::string_view head, bool validUtf8) {
    if (head.starts_with("\xFF\xFE")) {
        return {ErrorLogEncoding::UTF16_LE, 2, false};
    }
    if (head.starts_with("\xFE\xFF")) {
        return {ErrorLogEncoding::UTF16_BE, 2, false};
    }
    if (head.starts_with(kUtf8Mark)) {
        return {validUtf8 ? ErrorLogEncoding::UTF8 : ErrorLogEncoding::WINDOWS_1252, 3, false};
    }
    // Text in an 8-bit encoding holds no NUL, or a stray one; UTF-16 of a log's mostly Latin
    // text holds one in most high bytes, which come first in big-endian, and few in the
    // others.
    const size_t pairs = head.size() / 2;
    size_t evenNuls = 0;
    size_t oddNuls = 0;
    for (size_t i = 0; i < 2 * pairs; ++i) {
        if (head[i] == '\0') {
            ++(i % 2 == 0 ? evenNuls : oddNuls);
        }
    }
    const size_t high = std::max(evenNuls, oddNuls);
    const size_t low = std::min(evenNuls, oddNuls);
    // Example: head 41 00 42 00 has 2 pairs, evenNuls 0 and oddNuls 2. High 2 is at least a
    // quarter of the pairs, and low 0 is at most a quarter of high, so the log is UTF-16
    // little-endian with no mark to skip, flagged as told from its NULs.
    if (pairs > 0 && high * 4 >= pairs && low * 4 <= high) {
        return {evenNuls > oddNuls ? ErrorLogEncoding::UTF16_BE : ErrorLogEncoding::UTF16_LE, 0,
                true};
    }
    return {validUtf8 ? ErrorLogEncoding::UTF8 : ErrorLogEncoding::WINDOWS_1252, 0, false};
}

ErrorLogFormat ErrorLogFormatOf(std::string_view head, std::string_view whole) {
    if (whole.starts_with(kUtf8Mark)) {
        whole.remove_prefix(kUtf8Mark.size());
    }
    return ErrorLogFormatOf(head, IsValidUtf8(whole));
}

void ErrorLogDecoder::Feed(std::string_view bytes, std::u16string& out) {
    std::string joined;
    if (!m_pending.empty()) {
        joined = m_pending + std::string(bytes);
        m_pending.clear();
        bytes = joined;
    }
    switch (m_encoding) {
    case ErrorLogEncoding::UTF16_LE:
    case ErrorLogEncoding::UTF16_BE: {
        const bool little = m_encoding == ErrorLogEncoding::UTF16_LE;
        // An odd trailing byte is half a code unit; it is held in m_pending for the next buffer.
        const size_t whole = bytes.size() - bytes.size() % 2;
        out.reserve(out.size() + whole / 2);
        for (size_t i = 0; i < whole; i += 2) {
            const auto first = static_cast<unsigned char>(bytes[i]);
            const auto second = static_cast<unsigned char>(bytes[i + 1]);
            out += static_cast<char16_t>(little ? first | second << 8 : first << 8 | second);
        }
        m_pending.assign(bytes.substr(whole));
        break;
    }
    case ErrorLogEncoding::UTF8: {
        // A sequence cut by the buffer's end is held rather than decoded, so FromUtf8 never sees
        // half a character that the next buffer completes.
        const size_t cut = CutSequenceStart(bytes);
        out += FromUtf8(bytes.substr(0, cut));
        m_pending.assign(bytes.substr(cut));
        break;
    }
    case ErrorLogEncoding::WINDOWS_1252: {
        // Windows-1252 gives one code unit per byte, so the output grows by exactly the byte count
        // and nothing is ever held.
        const size_t at = out.size();
        out.resize(at + bytes.size());
        DecodeWindows1252(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                          out.data() + at);
        break;
    }
    }
}

void ErrorLogDecoder::Finish(std::u16string& out) {
    // Only bytes left after the last buffer reach here. For UTF-8 they are left to FromUtf8. For
    // UTF-16 they can only be one odd byte, which becomes a single U+FFFD.
    if (m_pending.empty()) {
        return;
    }
    if (m_encoding == ErrorLogEncoding::UTF8) {
        out += FromUtf8(m_pending);
    } else {
        out += u'\uFFFD';
    }
    m_pending.clear();
}

bool SurveyErrorLog(std::istream& in, ErrorLogSurvey& survey) {
    survey = ErrorLogSurvey{};
    ContentHash hash;
    Utf8Validator utf8;
    std::string head;
    std::string buffer(65536, '\0');
    for (;;) {
        in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
        const auto got = static_cast<size_t>(in.gcount());
        if (got == 0) {
            break;
        }
        std::string_view bytes(buffer.data(), got);
        hash.Feed(bytes);
        // Only the first kErrorLogHead bytes are gathered to tell the format, but the hash and the
        // size take every byte, mark included.
        if (head.size() < kErrorLogHead) {
            const size_t before = head.size();
            head.append(bytes.substr(0, kErrorLogHead - before));
            // The validity of UTF-8 is asked of the text after its mark.
            if (before == 0 && head.starts_with(kUtf8Mark)) {
                bytes.remove_prefix(std::min<size_t>(3, bytes.size()));
            }
        }
        utf8.Feed(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size());
        survey.m_nSize += got;
    }
    // Reaching the end sets only eof and fail, so only a real read error makes the survey fail.
    if (in.bad()) {
        return false;
    }
    survey.m_nHash = hash.Value();
    survey.m_format = ErrorLogFormatOf(head, utf8.Finish());
    return true;
}

ErrorLogReader::ErrorLogReader(std::istream& in, const ErrorLogFormat& format, size_t bufferSize)
    : m_in(in), m_decoder(format.m_encoding), m_buffer(bufferSize, '\0'),
      m_nSkip(format.m_nMarkLength) {}

bool ErrorLogReader::Fill() {
    if (m_bEnded) {
        return false;
    }
    m_in.read(m_buffer.data(), static_cast<std::streamsize>(m_buffer.size()));
    const auto got = static_cast<size_t>(m_in.gcount());
    // At the end, the decoder's leftover and a last line without a line feed go to the parser, and
    // Finish closes the last record. True is returned this once so Next can take what that
    // released; every later call returns false.
    if (got == 0) {
        m_bEnded = true;
        m_bFailed = m_in.bad();
        m_decoder.Finish(m_text);
        if (!m_text.empty()) {
            m_parser.Line(m_text);
            m_text.clear();
        }
        m_parser.Finish();
        return true;
    }
    std::string_view bytes(m_buffer.data(), got);
    const size_t skip = std::min(m_nSkip, bytes.size());
    bytes.remove_prefix(skip);
    m_nSkip -= skip;
    m_decoder.Feed(bytes, m_text);
    size_t start = 0;
    for (size_t lf = m_text.find(u'\n'); lf != std::u16string::npos;
         lf = m_text.find(u'\n', start)) {
        m_parser.Line(std::u16string_view(m_text).substr(start, lf + 1 - start));
        start = lf + 1;
    }
    m_nHighWater = std::max(m_nHighWater, m_text.size() + m_parser.Held());
    m_text.erase(0, start);
    return true;
}

bool ErrorLogReader::Next(ErrorLogRecord& record) {
    // Fill can return true without completing a record, for instance with a buffer holding no
    // whole line, so it is called until the parser yields one or the stream has ended.
    while (!m_parser.Take(record)) {
        if (!Fill()) {
            return false;
        }
    }
    return true;
}

} // namespace odbcrun
