#include "odbcrun/core/errorlog/RerunLog.h"
#include "ExecutionRunFakes.h"
#include "odbcrun/core/errorlog/ErrorLogReader.h"

#include <set>
#include <sstream>

namespace {

const std::u16string kHeader = u"/* ===== File '/r/a.sql' ===== */";

// Marks kept in memory, as the table keeps them; a record number in m_unknown can't be
// asked.
class MemoryJournal : public RerunJournal {
public:
    std::set<uint64_t> m_committed;
    std::set<uint64_t> m_unknown;

    bool Committed(uint64_t number, bool& known) override {
        known = m_unknown.count(number) == 0;
        return known && m_committed.count(number) > 0;
    }
    std::u16string Mark(uint64_t number) override {
        return u"MARK " + FromUtf8(std::to_string(number));
    }
};

struct RerunResult {
    RerunTotals totals;
    std::vector<std::string> reported;
    std::vector<ErrorLogRecord> kept;
};

RerunResult Rerun(FakeConnection& connection, MemoryJournal& journal, const std::u16string& log,
                  int stopBefore = 0) {
    std::istringstream in(ToUtf8(log));
    ErrorLogReader reader(in, ErrorLogFormat{});
    std::atomic<int> runState{0};
    RerunResult result;
    int reports = 0;
    result.totals = RerunRecords(
        connection, journal, reader, runState,
        [&](const ErrorLogRecord& record) {
            result.kept.push_back(record);
            return true;
        },
        [&](uint64_t n, const ErrorLogRecord&, RerunOutcome outcome, const std::u16string&) {
            static const char* const kWords[] = {"done", "done before", "failed", "left"};
            result.reported.push_back(std::to_string(n) + " " + kWords[static_cast<int>(outcome)]);
            if (++reports == stopBefore - 1) {
                runState = 1;
            }
        });
    return result;
}

std::vector<std::string> Statements(const std::vector<ErrorLogRecord>& records) {
    std::vector<std::string> out;
    for (const ErrorLogRecord& r : records) {
        out.push_back(ToUtf8(r.m_strStatement) + " " + ToUtf8(r.m_strMessage));
    }
    return out;
}

} // namespace

// Each record runs as a batch of its own: the statement, its mark in the same transaction,
// the commit. What fails again is kept with its new, comment-safe message and no mark; a
// record marked by an earlier try is not sent; a batch left to --resume is kept, never run.
TEST(RerunLogTest, EachRecordIsSentWithItsMarkInItsTransaction) {
    FakeConnection connection;
    MemoryJournal journal;
    journal.m_committed = {2};
    const std::u16string log = kHeader +
                               u"\r\ninsert ok\r\n/* old,42000,1 */\r\n"
                               u"insert before\r\n/* old,42000,1 */\r\n" +
                               LeftToResumeLine(u"connection lost") +
                               u"\r\n-- insert cut\r\n/* lost,08S01,0 */\r\n"
                               u"insert FAIL */ again\r\n/* old,42000,1 */\r\n";
    const RerunResult r = Rerun(connection, journal, log);
    EXPECT_EQ(r.reported,
              (std::vector<std::string>{"1 done", "2 done before", "3 left", "4 failed"}));
    EXPECT_EQ(connection.m_calls,
              (std::vector<std::string>{"autocommit off", "exec insert ok", "exec MARK 1", "commit",
                                        "exec insert FAIL */ again", "commit", "autocommit on"}));
    EXPECT_EQ(Statements(r.kept),
              (std::vector<std::string>{
                  "insert cut /* lost,08S01,0 */",
                  "insert FAIL */ again /* bad: insert FAIL * / again,42000,102 */"}));
    EXPECT_EQ(r.totals.m_nRecords, 4);
    EXPECT_EQ(r.totals.m_nDone, 2);
    EXPECT_EQ(r.totals.m_nDoneBefore, 1);
    EXPECT_EQ(r.totals.m_nFailing, 1);
    EXPECT_EQ(r.totals.m_nLeftToResume, 1);
}

// What stops a rerun part-way leaves every record after it as it was, unsent: a lost
// connection (whether its commit arrived the next try learns from the marks), marks that
// can't be asked, and a stop.
TEST(RerunLogTest, WhatStopsTheRerunLeavesTheRestAsItWas) {
    const std::u16string log = u"insert 1\r\n/* a,42000,1 */\r\ninsert 2\r\n/* b,42000,1 */\r\n"
                               u"insert 3\r\n/* c,42000,1 */\r\n";
    const struct {
        const char* name;
        std::function<void(FakeConnection&, MemoryJournal&)> fault;
        std::vector<std::string> calls;
        std::vector<std::string> kept;
        int stopBefore;
    } cases[] = {
        {"connection lost on the commit",
         [](FakeConnection& c, MemoryJournal&) {
             c.m_onCommit = [&c] { c.m_bLost = c.m_calls.size() > 4; };
         },
         {"exec insert 1", "exec MARK 1", "commit", "exec insert 2", "exec MARK 2", "commit"},
         {"insert 2 /* b,42000,1 */", "insert 3 /* c,42000,1 */"},
         0},
        {"marks that can't be asked",
         [](FakeConnection&, MemoryJournal& j) { j.m_unknown = {2}; },
         {"exec insert 1", "exec MARK 1", "commit"},
         {"insert 2 /* b,42000,1 */", "insert 3 /* c,42000,1 */"},
         0},
        {"a stop",
         [](FakeConnection&, MemoryJournal&) {},
         {"exec insert 1", "exec MARK 1", "commit"},
         {"insert 2 /* b,42000,1 */", "insert 3 /* c,42000,1 */"},
         2},
    };
    for (const auto& c : cases) {
        FakeConnection connection;
        MemoryJournal journal;
        c.fault(connection, journal);
        const RerunResult r = Rerun(connection, journal, log, c.stopBefore);
        std::vector<std::string> calls(connection.m_calls.begin() + 1,
                                       connection.m_calls.end() - 1);
        EXPECT_EQ(calls, c.calls) << c.name;
        EXPECT_EQ(Statements(r.kept), c.kept) << c.name;
        EXPECT_EQ(r.totals.m_nDone, 1) << c.name;
        EXPECT_EQ(r.totals.m_nFailing, 2) << c.name;
    }
}

// A mark that fails takes the record's work back and stops the rerun: unmarked, it could
// be sent again after a stop.
TEST(RerunLogTest, AFailedMarkTakesTheRecordBack) {
    FakeConnection failing;
    class FailingMark : public MemoryJournal {
    public:
        std::u16string Mark(uint64_t number) override {
            return number == 2 ? u"MARK FAIL" : MemoryJournal::Mark(number);
        }
    } failingMark;
    const RerunResult f = Rerun(failing, failingMark,
                                u"insert 1\r\n/* a,42000,1 */\r\ninsert 2\r\n/* b,42000,1 */\r\n"
                                u"insert 3\r\n/* c,42000,1 */\r\n");
    EXPECT_EQ(failing.m_calls,
              (std::vector<std::string>{"autocommit off", "exec insert 1", "exec MARK 1", "commit",
                                        "exec insert 2", "exec MARK FAIL", "exec rollback",
                                        "autocommit on"}));
    EXPECT_TRUE(f.totals.m_bNotMarked);
    EXPECT_EQ(f.reported, (std::vector<std::string>{"1 done", "2 failed"}));
    EXPECT_EQ(Statements(f.kept),
              (std::vector<std::string>{"insert 2 /* bad: MARK FAIL,42000,102 */",
                                        "insert 3 /* c,42000,1 */"}));
}
