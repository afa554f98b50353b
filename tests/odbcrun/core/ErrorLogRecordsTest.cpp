#include "odbcrun/core/ErrorLogRecords.h"
#include "ExecutionRunFakes.h"
#include "odbcrun/core/ErrorLog.h"
#include "odbcrun/core/RerunLog.h"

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

// The rewritten log is what the run would have written for the records still failing:
// it reads back to the same records.
TEST(ErrorLogRecordsTest, RecordsTextReadsBackToTheSameRecords) {
    const std::vector<ErrorLogRecord> records = {
        {kHeaderA, u"insert a\r\ninsert b", u"/* x,42000,1 */"},
        {kHeaderA, u"insert c", u"/* y,42000,1 */"},
        {u"", u"BULK INSERT dbo.[x]", u"/* z,42000,1 */"},
        {kHeaderB, u"insert d", u"/* w,42000,1 */"},
    };
    const std::u16string text = RecordsText(records);
    EXPECT_EQ(text.find(kHeaderA), text.rfind(kHeaderA));
    EXPECT_EQ(Shown(ParseErrorLog(text)).size(), records.size());
    const auto back = ParseErrorLog(text);
    for (size_t i = 0; i < records.size(); ++i) {
        EXPECT_EQ(back[i].m_strStatement, records[i].m_strStatement) << i;
        EXPECT_EQ(back[i].m_strMessage, records[i].m_strMessage) << i;
    }
}

// Each record runs as a batch of its own with its commit; what fails again comes back
// with its new, comment-safe message; after a lost connection the rest stay as they were.
TEST(ErrorLogRecordsTest, RerunRunsEachRecordAndKeepsWhatStillFails) {
    FakeConnection connection;
    const std::vector<ErrorLogRecord> records = {
        {kHeaderA, u"insert ok", u"/* old,42000,1 */"},
        {kHeaderA, u"insert FAIL */ again", u"/* old,42000,1 */"},
        {u"", u"LOSE", u"/* old,42000,1 */"},
        {u"", u"insert later", u"/* old later,42000,1 */"},
    };
    connection.m_onExecute = [&connection](const std::u16string& s) {
        connection.m_bLost = s == u"LOSE";
    };
    std::atomic<int> runState{0};
    std::vector<ErrorLogRecord> still;
    std::vector<std::string> reported;
    const RerunTotals totals = RerunRecords(
        connection, records, runState, still,
        [&](int n, const ErrorLogRecord&, const std::u16string& failure) {
            reported.push_back(std::to_string(n) + (failure.empty() ? " done" : " failed"));
        });
    EXPECT_EQ(totals.m_nDone, 1);
    EXPECT_EQ(totals.m_nFailing, 3);
    EXPECT_TRUE(totals.m_bConnectionLost);
    EXPECT_EQ(reported, (std::vector<std::string>{"1 done", "2 failed", "3 failed"}));
    ASSERT_EQ(still.size(), 3u);
    EXPECT_EQ(still[0].m_strMessage, u"/* bad: insert FAIL * / again,42000,102 */");
    EXPECT_EQ(still[1].m_strMessage, u"/* old,42000,1 */");
    EXPECT_EQ(still[2].m_strMessage, u"/* old later,42000,1 */");
    EXPECT_EQ(connection.m_calls,
              (std::vector<std::string>{"autocommit off", "exec insert ok", "commit",
                                        "exec insert FAIL */ again", "commit", "exec LOSE",
                                        "commit", "autocommit on"}));
}
