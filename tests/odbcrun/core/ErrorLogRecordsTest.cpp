#include "odbcrun/core/errorlog/ErrorLogRecords.h"
#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

const std::u16string kHeaderA = u"/* ===== File '/r/a.sql' ===== */";
const std::u16string kHeaderB = u"/* ===== File '/r/b.sql' ===== */";

std::vector<std::string> Shown(const std::vector<ErrorLogRecord>& records) {
    std::vector<std::string> out;
    for (const auto& r : records) {
        out.push_back(ToUtf8(r.m_strHeader.substr(0, 19)) + "|" + ToUtf8(r.m_strStatement) + "|" +
                      ToUtf8(r.m_strMessage));
    }
    return out;
}

} // namespace

// The log the run writes reads back record by record, with headers, several-line
// statements and the data file's record that has no header of its own.
TEST(ErrorLogRecordsTest, TheRunsOwnLogReadsBack) {
    const std::u16string log =
        kHeaderA +
        u"\r\ninsert into t values (1);\r\ninsert into t values (2);\r\n"
        u"/* duplicate key,23000,2627 */\r\n"
        u"/* a comment of the batch */\r\nupdate t set a = 1\r\n/* bad,42S02,208 */\r\n" +
        kHeaderB + u"\r\nselect 1/0\r\n/* divide by zero,22012,-8134 */\r\n" +
        u"BULK INSERT dbo.[x]\r\n FROM '/r/x.bcp'\r\n/* no such file,42000,4860 */\r\n";
    EXPECT_EQ(Shown(ParseErrorLog(log)),
              (std::vector<std::string>{
                  "/* ===== File '/r/a|insert into t values (1);\r\ninsert into t values (2);|"
                  "/* duplicate key,23000,2627 */",
                  "/* ===== File '/r/a|/* a comment of the batch */\r\nupdate t set a = 1|"
                  "/* bad,42S02,208 */",
                  "/* ===== File '/r/b|select 1/0|/* divide by zero,22012,-8134 */",
                  "/* ===== File '/r/b|BULK INSERT dbo.[x]\r\n FROM '/r/x.bcp'|"
                  "/* no such file,42000,4860 */",
              }));
}

// What an editor leaves: LF line ends, blank lines, a deleted record (its message too, or
// only its statement), a header whose records are all gone, a statement added at the end.
TEST(ErrorLogRecordsTest, WhatAnEditorLeavesReadsAsTheUserMeantIt) {
    const struct {
        const char* name;
        std::u16string log;
        std::vector<std::string> records;
    } cases[] = {
        {"LF line ends kept inside",
         u"insert a\nselect b\n/* x,42000,1 */\n",
         {"|insert a\nselect b|/* x,42000,1 */"}},
        {"blank lines around",
         u"\r\n\r\n  \r\ninsert a\r\n\r\n/* x,42000,1 */\r\n\r\n",
         {"|insert a|/* x,42000,1 */"}},
        {"statement deleted, message left",
         u"/* x,42000,1 */\r\ninsert b\r\n/* y,42000,2 */\r\n",
         {"|insert b|/* y,42000,2 */"}},
        {"header with nothing left",
         kHeaderA + u"\r\n" + kHeaderB + u"\r\ninsert b\r\n/* y,HY000,0 */",
         {"/* ===== File '/r/b|insert b|/* y,HY000,0 */"}},
        {"added at the end",
         u"insert a\r\n/* x,42000,1 */\r\ninsert c\r\n",
         {"|insert a|/* x,42000,1 */", "|insert c|"}},
        {"empty message", u"insert a\r\n/*  */\r\n", {"|insert a|/*  */"}},
        {"a comment that is no message stays in its statement",
         u"insert a /* note */\r\n/* not a message */\r\ninsert b\r\n/* x,42000,1 */\r\n",
         {"|insert a /* note */\r\n/* not a message */\r\ninsert b|/* x,42000,1 */"}},
        {"nothing", u"", {}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Shown(ParseErrorLog(c.log)), c.records) << c.name;
    }
}

// UTF-16 as written, UTF-8 with or without a mark as an editor saves it, and bytes that
// are neither (Windows-1252) all give the same text.
TEST(ErrorLogRecordsTest, DecodesEveryWayTheLogIsSaved) {
    const std::u16string text = u"insert into t values ('Müller €');\r\n/* x,42000,1 */\r\n";
    std::string utf16 = "\xFF\xFE";
    for (const char16_t c : text) {
        utf16 += static_cast<char>(c & 0xFF);
        utf16 += static_cast<char>(c >> 8);
    }
    EXPECT_EQ(DecodeErrorLog(utf16), text);
    EXPECT_EQ(DecodeErrorLog(ToUtf8(text)), text);
    EXPECT_EQ(DecodeErrorLog("\xEF\xBB\xBF" + ToUtf8(text)), text);
    EXPECT_EQ(DecodeErrorLog("insert 'M\xFC\x80'"), u"insert 'Mü€'");
    EXPECT_EQ(DecodeErrorLog(utf16 + "x"), text + u"\uFFFD");
}

// UTF-16 big-endian, and UTF-16 without a mark in either order (told by its NUL bytes),
// read as the same text; a text with characters beyond Latin too.
TEST(ErrorLogRecordsTest, ReadsUtf16OfEitherOrderWithOrWithoutAMark) {
    for (const std::u16string& text :
         {std::u16string(u"insert into t values ('Müller €');\r\n/* x,42000,1 */\r\n"),
          std::u16string(u"select N'日本語 \U0001F600'\r\n/* y,42000,1 */\r\n")}) {
        std::string little, big;
        for (const char16_t c : text) {
            little += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
            big += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
        }
        const struct {
            const char* name;
            std::string bytes;
        } cases[] = {
            {"big-endian with mark", "\xFE\xFF" + big},
            {"little-endian without mark", little},
            {"big-endian without mark", big},
        };
        for (const auto& c : cases) {
            EXPECT_EQ(DecodeErrorLog(c.bytes), text) << c.name;
        }
    }
    // A stray NUL in 8-bit text leaves it 8-bit.
    const char kStray[] = "insert into t values ('a\0b');\r\n/* x,42000,1 */\r\n";
    const std::string stray(kStray, sizeof kStray - 1);
    EXPECT_EQ(DecodeErrorLog(stray), FromUtf8(stray));
}

// The rewritten log is what the run would have written for the records still failing:
// it reads back to the same records.
TEST(ErrorLogRecordsTest, TheRewrittenLogReadsBackToTheSameRecords) {
    const std::vector<ErrorLogRecord> records = {
        {kHeaderA, u"insert a\r\ninsert b", u"/* x,42000,1 */", u""},
        {kHeaderA, u"insert c", u"/* y,42000,1 */", u""},
        {u"", u"BULK INSERT dbo.[x]", u"/* z,42000,1 */", u""},
        {kHeaderB, u"insert d", u"/* w,42000,1 */", u""},
        {kHeaderB, u"insert e\r\n\r\n-- a note\r\n  go on", u"/* lost,08S01,0 */",
         LeftToResumeLine(u"connection lost")},
        {kHeaderB, u"insert f", u"/* Cancelled by the user: no answer */",
         LeftToResumeLine(u"cancelled")},
        {kHeaderB, u"insert g", u"/* v,42000,1 */", u""},
    };
    ErrorLogTextWriter writer;
    std::u16string text;
    for (const ErrorLogRecord& record : records) {
        text += writer.Text(record);
    }
    EXPECT_EQ(text.find(kHeaderA), text.rfind(kHeaderA));
    EXPECT_EQ(Shown(ParseErrorLog(text)).size(), records.size());
    const auto back = ParseErrorLog(text);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].m_strStatement, records[i].m_strStatement) << i;
        EXPECT_EQ(back[i].m_strMessage, records[i].m_strMessage) << i;
        EXPECT_EQ(back[i].m_strLeftToResume, records[i].m_strLeftToResume) << i;
        if (!records[i].m_strHeader.empty()) {
            EXPECT_EQ(back[i].m_strHeader, records[i].m_strHeader) << i;
        }
    }
    // A batch left to --resume stands as comment lines only: run as SQL, it does nothing.
    EXPECT_NE(text.find(u"-- insert e\r\n--\r\n-- -- a note\r\n--   go on\r\n"),
              std::u16string::npos);
}

// A batch left to --resume whose message line is missing ends where the next record starts.
TEST(ErrorLogRecordsTest, ABatchLeftToResumeWithoutAMessageEndsAtTheNextRecord) {
    const std::u16string log =
        LeftToResumeLine(u"cancelled") + u"\r\n-- insert a\r\ninsert b\r\n/* x,42000,1 */\r\n";
    const std::vector<ErrorLogRecord> records = ParseErrorLog(log);
    ASSERT_EQ(records.size(), 2u);
    EXPECT_EQ(records[0].m_strStatement, u"insert a");
    EXPECT_FALSE(records[0].m_strLeftToResume.empty());
    EXPECT_EQ(records[1].m_strStatement, u"insert b");
    EXPECT_TRUE(records[1].m_strLeftToResume.empty());
}
