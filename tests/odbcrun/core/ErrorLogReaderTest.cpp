/*
 * Tests ErrorLogReader, which streams an error log a buffer at a time and must give the same
 * records ParseErrorLog finds in the whole decoded text. The order of calls is fixed.
 * SurveyErrorLog first reads the stream through for its size, hash and format (encoding, mark
 * length, unmarked UTF-16). The stream is then rewound, and the reader is built on that format and
 * called through Next until it returns false. After that, Failed tells a clean end from an error,
 * and HighWater reports the most text held at once.
 */
#include "odbcrun/core/errorlog/ErrorLogReader.h"

#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

#include <sstream>
#include <streambuf>
#include <string>
#include <vector>

using namespace odbcrun;

namespace {

// Mixes CRLF and LF line ends, text beyond Latin including a surrogate pair, a left-to-resume line
// and a trailing statement with no message. Together these give four records.
const std::u16string kLog = u"/* ===== File '/r/ä.sql' ===== */\r\n"
                            u"insert into t values (N'日本 \U0001F600');\r\nselect 2\r\n"
                            u"/* x,42000,1 */\r\n" +
                            LeftToResumeLine(u"connection lost") +
                            u"\r\n-- insert 'ü'\r\n/* lost,08S01,0 */\r\n"
                            u"/* ===== File '/r/b.sql' ===== */\r\n"
                            u"select 'Müller €'\n/* y,42S02,208 */\n"
                            u"added at the end";

// Writes each UTF-16 code unit as two bytes with no mark: low byte first for LE, high first for
// BE. Any other encoding gives UTF-8.
std::string Encoded(const std::u16string& text, ErrorLogEncoding encoding) {
    std::string bytes;
    switch (encoding) {
    case ErrorLogEncoding::UTF16_LE:
    case ErrorLogEncoding::UTF16_BE:
        for (const char16_t c : text) {
            const char low = static_cast<char>(c & 0xFF), high = static_cast<char>(c >> 8);
            bytes += encoding == ErrorLogEncoding::UTF16_LE ? std::string{low, high}
                                                            : std::string{high, low};
        }
        return bytes;
    default:
        return ToUtf8(text);
    }
}

// Joins header, left-to-resume line, statement and message with '|' so that record lists compare
// as plain strings.
std::vector<std::string> Shown(const std::vector<ErrorLogRecord>& records) {
    std::vector<std::string> out;
    for (const ErrorLogRecord& r : records) {
        out.push_back(ToUtf8(r.m_strHeader + u"|" + r.m_strLeftToResume + u"|" + r.m_strStatement +
                             u"|" + r.m_strMessage));
    }
    return out;
}

// Surveys, then reads with the given buffer size. The survey must account for every byte, and
// surveyed, when given, receives what it found.
std::vector<ErrorLogRecord> ReadAll(const std::string& bytes, size_t bufferSize,
                                    ErrorLogSurvey* surveyed = nullptr) {
    std::istringstream in(bytes);
    ErrorLogSurvey survey;
    EXPECT_TRUE(SurveyErrorLog(in, survey));
    EXPECT_EQ(survey.m_nSize, bytes.size());
    if (surveyed) {
        *surveyed = survey;
    }
    // Clears the end-of-stream state the survey's full read left, so that seekg can rewind to byte
    // 0 for the reader.
    in.clear();
    in.seekg(0);
    ErrorLogReader reader(in, survey.m_format, bufferSize);
    std::vector<ErrorLogRecord> records;
    ErrorLogRecord record;
    while (reader.Next(record)) {
        records.push_back(record);
    }
    EXPECT_FALSE(reader.Failed());
    return records;
}

// A log of `count` records made as it is read, never held whole.
class GeneratedLog : public std::streambuf {
public:
    explicit GeneratedLog(int count) : m_nCount(count) {}

protected:
    // Builds one record's bytes per call and hands them over as the whole get area, so only one
    // record exists at a time. The first call adds the UTF-16 LE mark and the script header. After
    // m_nCount calls it reports end of file.
    int_type underflow() override {
        if (m_nNext == m_nCount) {
            return traits_type::eof();
        }
        std::u16string text = m_nNext == 0 ? u"/* ===== File '/r/a.sql' ===== */\r\n" : u"";
        text += u"insert into t values (" + FromUtf8(std::to_string(m_nNext)) +
                u", 'Zoë');\r\n/* dup,23000,2627 */\r\n";
        // setg points into m_bytes, so the bytes must live in a member that survives until the
        // next underflow replaces them.
        m_bytes = (m_nNext == 0 ? "\xFF\xFE" : "") + Encoded(text, ErrorLogEncoding::UTF16_LE);
        ++m_nNext;
        setg(m_bytes.data(), m_bytes.data(), m_bytes.data() + m_bytes.size());
        // underflow returns the next character without consuming it, which is the first byte of
        // the new area.
        return traits_type::to_int_type(m_bytes[0]);
    }

private:
    int m_nCount;
    // Count of records made so far, and also the number written into the next statement.
    int m_nNext = 0;
    std::string m_bytes;
};

} // namespace

// Every encoding the log may be saved in, read a buffer at a time with buffers that cut
// code units and UTF-8 sequences anywhere, gives the records of the whole text at once.
TEST(ErrorLogReaderTest, ReadsTheSameRecordsWhateverTheBuffer) {
    // The records from the whole decoded text are what every encoding and buffer size below must
    // reproduce.
    const std::vector<std::string> whole = Shown(ParseErrorLog(kLog));
    ASSERT_EQ(whole.size(), 4u);
    const struct {
        const char* name;
        std::string bytes;
        ErrorLogEncoding encoding;
        bool unmarked;
    } cases[] = {
        {"UTF-16 LE marked", "\xFF\xFE" + Encoded(kLog, ErrorLogEncoding::UTF16_LE),
         ErrorLogEncoding::UTF16_LE, false},
        {"UTF-16 BE marked", "\xFE\xFF" + Encoded(kLog, ErrorLogEncoding::UTF16_BE),
         ErrorLogEncoding::UTF16_BE, false},
        {"UTF-16 LE unmarked", Encoded(kLog, ErrorLogEncoding::UTF16_LE),
         ErrorLogEncoding::UTF16_LE, true},
        {"UTF-16 BE unmarked", Encoded(kLog, ErrorLogEncoding::UTF16_BE),
         ErrorLogEncoding::UTF16_BE, true},
        {"UTF-8", Encoded(kLog, ErrorLogEncoding::UTF8), ErrorLogEncoding::UTF8, false},
        {"UTF-8 marked", "\xEF\xBB\xBF" + Encoded(kLog, ErrorLogEncoding::UTF8),
         ErrorLogEncoding::UTF8, false},
    };
    for (const auto& c : cases) {
        // Buffers of 1, 2, 3 and 5 bytes split UTF-16 units and multi-byte UTF-8 sequences across
        // reads. 65536 holds the log in one buffer.
        for (const size_t buffer : {size_t{1}, size_t{2}, size_t{3}, size_t{5}, size_t{65536}}) {
            ErrorLogSurvey survey;
            EXPECT_EQ(Shown(ReadAll(c.bytes, buffer, &survey)), whole)
                << c.name << ", buffer " << buffer;
            EXPECT_EQ(survey.m_format.m_encoding, c.encoding) << c.name;
            // Only UTF-16 without a mark is flagged unmarked, because its byte order had to be
            // told from the bytes.
            EXPECT_EQ(survey.m_format.m_bUnmarkedUtf16, c.unmarked) << c.name;
        }
    }
    // Bytes that are no UTF-8 read as Windows-1252, and the survey says so from the whole.
    const std::string ansi =
        std::string(70000, ' ') + "\r\ninsert 'M\xFC\x80'\r\n/* x,42000,1 */\r\n";
    // 70,000 spaces put the bad bytes far past the first 4096-byte buffers, so the encoding can
    // only come from surveying the whole. Read as Windows-1252, 0xFC and 0x80 are ü and €.
    ErrorLogSurvey survey;
    const std::vector<ErrorLogRecord> records = ReadAll(ansi, 4096, &survey);
    EXPECT_EQ(survey.m_format.m_encoding, ErrorLogEncoding::WINDOWS_1252);
    ASSERT_EQ(records.size(), 1u);
    // The leading spaces and blank line are no statement, so the single record holds just the
    // insert.
    EXPECT_EQ(records[0].m_strStatement, u"insert 'Mü€'");
}

// The survey's hash tells a log from the same log with one byte changed, and from itself
// cut short.
TEST(ErrorLogReaderTest, TheSurveyTellsAnEditedLog) {
    const std::string bytes = Encoded(kLog, ErrorLogEncoding::UTF8);
    auto hash = [](const std::string& b) {
        std::istringstream in(b);
        ErrorLogSurvey survey;
        EXPECT_TRUE(SurveyErrorLog(in, survey));
        return survey.m_nHash;
    };
    std::string edited = bytes;
    // Flips the low bit of one byte. The hash must change, just as it must for the log with its
    // last byte cut off.
    edited[40] ^= 1;
    EXPECT_EQ(hash(bytes), hash(bytes));
    EXPECT_NE(hash(bytes), hash(edited));
    EXPECT_NE(hash(bytes), hash(bytes.substr(0, bytes.size() - 1)));
}

// A log of 200,000 records (about 20 MB) is read record by record while no more than a
// buffer and a record are held: the log is never read whole.
TEST(ErrorLogReaderTest, ALargeLogIsReadInBoundedMemory) {
    // GeneratedLog makes the records on demand, so count and memory are checked without a 20 MB
    // string.
    constexpr int kRecords = 200000;
    GeneratedLog generated(kRecords);
    std::istream in(&generated);
    ErrorLogFormat format;
    // No survey runs on a generated stream, so the format is set by hand: UTF-16 LE with the
    // 2-byte mark the first record begins with.
    format.m_encoding = ErrorLogEncoding::UTF16_LE;
    format.m_nMarkLength = 2;
    ErrorLogReader reader(in, format, 65536);
    ErrorLogRecord record;
    int count = 0;
    bool allAsWritten = true;
    while (reader.Next(record)) {
        allAsWritten = allAsWritten &&
                       record.m_strStatement == u"insert into t values (" +
                                                    FromUtf8(std::to_string(count)) + u", 'Zoë');";
        ++count;
    }
    EXPECT_EQ(count, kRecords);
    EXPECT_TRUE(allAsWritten);
    EXPECT_FALSE(reader.Failed());
    // A buffer of 65536 bytes is 32768 code units, and a record is below 100.
    EXPECT_GT(reader.HighWater(), 0u);
    // The bound is one buffer's 32768 code units plus 200 for the record in hand. A reader that
    // kept the log would pass millions.
    EXPECT_LT(reader.HighWater(), 32768u + 200u);
}
