#include "odbcrun/core/errorlog/RerunPreparation.h"

#include "LoadPreparationFakes.h"
#include "MemoryRerunStore.h"
#include "odbcrun/core/journal/TableJournal.h"

#include <algorithm>
#include <functional>
#include <sstream>

namespace {

const std::string kLog = "/l/e.log";
// The rewrite, the state and the first copy beside it.
const std::string kNew = kLog + ".rerun-new";
const std::string kState = kLog + ".rerun";
const std::string kCopy = kLog + ".1";
const std::string kTable = ToUtf8(kRerunJournalTable);

// Two records: the first runs now, the second fails again.
const std::string kRecords = "/* ===== File '/r/a.sql' ===== */\r\n"
                             "insert ok\r\n/* old,42000,1 */\r\n"
                             "insert FAIL again\r\n/* old,42000,1 */\r\n";

// The server of the rerun: the table tells no record committed before, or, with
// m_bMarksUnknown, nothing at all.
class RerunTarget : public FakeLoadTarget {
public:
    bool m_bMarksUnknown = false;

    std::vector<std::u16string> QueryFirstColumn(const std::u16string& query) override {
        if (query.starts_with(u"select -1 union all")) {
            ++m_nAsked;
            return m_bMarksUnknown ? std::vector<std::u16string>{}
                                   : std::vector<std::u16string>{u"-1"};
        }
        return FakeLoadTarget::QueryFirstColumn(query);
    }
};

class RerunPreparationTest : public ::testing::Test {
protected:
    void SetUp() override { m_store.m_files[kLog] = kRecords; }

    PreparedRerun Prepare() { return PrepareRerun(kLog, m_target, m_store); }
    // Prepares, sends the records and finishes; the rerun must start.
    RerunEnd Rerun(const std::function<void()>& beforeRecords = {}) {
        PreparedRerun rerun = Prepare();
        EXPECT_FALSE(rerun.Refused()) << rerun.m_strRefusal;
        if (rerun.Refused()) {
            return {};
        }
        if (beforeRecords) {
            beforeRecords();
        }
        const std::atomic<int> runState{0};
        m_totals = RunRerun(rerun, m_target.m_connection, runState, {});
        return FinishRerun(rerun, m_totals);
    }
    RerunState State() {
        RerunState state;
        EXPECT_TRUE(ParseRerunState(m_store.m_files[kState], state)) << m_store.m_files[kState];
        return state;
    }
    // The statements sent, the table's among them.
    std::vector<std::string> Sent() const { return m_target.m_connection.m_calls; }
    bool SentAny(const std::string& start) const {
        for (const std::string& call : Sent()) {
            if (call.starts_with("exec " + start)) {
                return true;
            }
        }
        return false;
    }

    MemoryRerunStore m_store;
    RerunTarget m_target;
    RerunTotals m_totals;
};

// Whatever the rerun could not make sure of stops it before a record is sent, with the
// reason, and leaves the log as it was and no rewrite behind.
TEST_F(RerunPreparationTest, WhatCantBeMadeSureOfRefusesTheRerun) {
    struct Case {
        const char* what;
        std::function<void(MemoryRerunStore&, RerunTarget&)> arrange;
        std::string refusal;
        std::vector<std::string> gone; // files the refusal leaves no trace of
    };
    const std::vector<Case> cases = {
        {"a folder",
         [](MemoryRerunStore& s, RerunTarget&) {
             s.m_files.erase(kLog);
             s.m_others[kLog] = common::FileKind::Folder;
         },
         "the error log " + kLog + " is a folder, not a regular file",
         {kCopy, kState}},
        {"no log",
         [](MemoryRerunStore& s, RerunTarget&) { s.m_files.erase(kLog); },
         "cannot read the error log " + kLog,
         {kCopy, kState}},
        {"a FIFO where the rewrite goes",
         [](MemoryRerunStore& s, RerunTarget&) { s.m_others[kNew] = common::FileKind::Fifo; },
         "the new error log " + kNew + " is a FIFO (named pipe), not a regular file",
         {kCopy, kState}},
        {"a spoilt state",
         [](MemoryRerunStore& s, RerunTarget&) { s.m_files[kState] = "odbcrun rerun 1\nkey k\n"; },
         "the rerun's state " + kState + " can't be read",
         {kCopy, kNew}},
        {"no copy",
         [](MemoryRerunStore& s, RerunTarget&) { s.m_createFails[kCopy] = "Permission denied"; },
         "can't keep a copy of the error log as " + kCopy + ": Permission denied",
         {kCopy, kState}},
        {"no state",
         [](MemoryRerunStore& s, RerunTarget&) {
             s.m_createFails[kState + ".tmp"] = "No space left on device";
         },
         "the rerun's state " + kState + " can't be written: No space left on device",
         {kCopy, kState, kState + ".tmp"}},
        {"a state cut short",
         [](MemoryRerunStore& s, RerunTarget&) {
             s.m_writeFails[kState + ".tmp"] = "No space left on device";
         },
         "the rerun's state " + kState + " can't be written: No space left on device",
         {kCopy, kState, kState + ".tmp"}},
        {"no rewrite",
         [](MemoryRerunStore& s, RerunTarget&) { s.m_createFails[kNew] = "Read-only file system"; },
         "the new error log " + kNew + " can't be written: Read-only file system",
         {kNew}},
        {"no table",
         [](MemoryRerunStore&, RerunTarget& t) {
             t.m_connection.m_failing = {JournalTableProbe(u"odbcrun_rerun_journal"),
                                         JournalTableCreate(u"odbcrun_rerun_journal")};
         },
         "the rerun can't keep its marks in the table " + kTable + ": refused: create,42S02,208",
         {kNew}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRerunStore store;
        store.m_files[kLog] = kRecords;
        RerunTarget target;
        c.arrange(store, target);
        const std::map<std::string, std::string> before = store.m_files;
        const PreparedRerun rerun = PrepareRerun(kLog, target, store);
        EXPECT_EQ(rerun.m_strRefusal, c.refusal);
        EXPECT_EQ(store.m_files.count(kLog) ? store.m_files[kLog] : "",
                  before.count(kLog) ? before.at(kLog) : "");
        for (const std::string& path : c.gone) {
            EXPECT_FALSE(store.Has(path)) << path;
        }
        EXPECT_FALSE(rerun.m_reader);
        for (const std::string& call : target.m_connection.m_calls) {
            EXPECT_EQ(call.find("insert"), std::string::npos) << call;
        }
    }
}

// A rerun keeps the log as PATH.1 and its state beside it while it runs, then puts the
// records still failing in the log's place with the log's permissions, and clears its marks
// and its state.
TEST_F(RerunPreparationTest, ARerunKeepsTheLogAndRewritesIt) {
    m_store.m_files[kCopy] = "an earlier copy";
    const std::string copy = "/l/e.log.2";
    const RerunEnd end = Rerun([&] {
        EXPECT_EQ(m_store.m_files[copy], kRecords);
        const RerunState state = State();
        EXPECT_EQ(state.m_nLogSize, kRecords.size());
        EXPECT_EQ(state.m_strBackup, copy);
        EXPECT_FALSE(state.m_bRewriting);
        EXPECT_TRUE(state.m_strKey.starts_with("rerun "));
    });
    EXPECT_TRUE(end.m_problems.empty());
    EXPECT_FALSE(end.m_bStopped);
    EXPECT_FALSE(end.m_bEmpty);
    EXPECT_EQ(m_totals.m_nDone, 1);
    EXPECT_EQ(m_totals.m_nFailing, 1);

    const std::string& log = m_store.m_files[kLog];
    ASSERT_TRUE(log.starts_with("\xFF\xFE"));
    const std::vector<ErrorLogRecord> kept = ParseErrorLog(DecodeErrorLog(log));
    ASSERT_EQ(kept.size(), 1u);
    EXPECT_EQ(kept[0].m_strStatement, u"insert FAIL again");
    EXPECT_EQ(kept[0].m_strMessage, u"/* bad: insert FAIL again,42000,102 */");
    EXPECT_EQ(m_store.m_files[kCopy], "an earlier copy");
    EXPECT_EQ(m_store.m_files[copy], kRecords);
    EXPECT_FALSE(m_store.Has(kNew));
    EXPECT_FALSE(m_store.Has(kState));
    EXPECT_EQ(m_store.m_permissionsCopied,
              (std::set<std::pair<std::string, std::string>>{{kLog, kNew}}));
    EXPECT_TRUE(SentAny("delete from " + kTable));
}

// A log reached through a link is kept and rewritten where it stands.
TEST_F(RerunPreparationTest, ALinkedLogIsRewrittenInItsTarget) {
    m_store.m_links["/w/link.log"] = kLog;
    const PreparedRerun rerun = PrepareRerun("/w/link.log", m_target, m_store);
    ASSERT_FALSE(rerun.Refused()) << rerun.m_strRefusal;
    EXPECT_EQ(rerun.m_strTarget, kLog);
    EXPECT_EQ(rerun.m_strNewLog, kNew);
    EXPECT_EQ(m_store.m_files[kCopy], kRecords);
    EXPECT_TRUE(m_store.Has(kState));
    EXPECT_FALSE(m_store.Has("/w/link.log.1"));
}

// A rerun every record of which runs leaves an empty log; one whose mark can't be made
// takes the record's work back, keeps it and says so.
TEST_F(RerunPreparationTest, AnEmptiedLogAndAnUnmarkedRecord) {
    m_store.m_files[kLog] =
        "/* ===== File '/r/a.sql' ===== */\r\ninsert ok\r\n/* old,42000,1 */\r\n";
    RerunEnd end = Rerun();
    EXPECT_TRUE(end.m_bEmpty);
    EXPECT_TRUE(end.m_problems.empty());
    EXPECT_EQ(m_store.m_files[kLog], "");

    m_store.m_files[kLog] = kRecords;
    end = Rerun([this] {
        m_target.m_connection.m_failing = {
            JournalTableInsert(FromUtf8(kTable), State().m_strKey, 0, 1, 0)};
    });
    EXPECT_FALSE(end.m_bStopped);
    EXPECT_FALSE(end.m_bEmpty);
    EXPECT_EQ(end.m_problems,
              std::vector<std::string>{"a record could not be marked in the table " + kTable +
                                       "; its work was taken back and the rerun stopped"});
    EXPECT_EQ(ParseErrorLog(DecodeErrorLog(m_store.m_files[kLog])).size(), 2u);
}

// A rerun that can't go to its end leaves the log as it was, with its state and copy, and
// no rewrite; the next rerun goes on with the same marks and copy, telling so.
TEST_F(RerunPreparationTest, AStoppedRerunIsGoneOnWith) {
    struct Case {
        const char* what;
        std::function<void(MemoryRerunStore&, RerunTarget&)> arrange; // once prepared
        std::string why;
    };
    const std::vector<Case> cases = {
        {"a lost connection",
         [](MemoryRerunStore&, RerunTarget& t) { t.m_connection.m_bLost = true; },
         "connection lost: server closed the connection,08S01,0"},
        {"marks that can't be asked",
         [](MemoryRerunStore&, RerunTarget& t) {
             t.m_bMarksUnknown = true;
             t.m_connection.m_strLastError = u"no table,42S02,208";
         },
         "the table " + kTable +
             " could not tell which records were committed: no table,42S02,208"},
        {"a rewrite that can't be written",
         [](MemoryRerunStore& s, RerunTarget&) {
             s.m_writeFails[kNew] = "No space left on device";
         },
         "the new error log " + kNew + " can't be written: No space left on device"},
        {"a state that can't be written",
         [](MemoryRerunStore& s, RerunTarget&) {
             s.m_createFails[kState + ".tmp"] = "Disk quota exceeded";
         },
         "the rerun's state " + kState + " can't be written: Disk quota exceeded"},
        {"a log that can't be replaced",
         [](MemoryRerunStore& s, RerunTarget&) { s.m_renameFails[kLog] = "Permission denied"; },
         "the error log " + kLog + " can't be replaced: Permission denied"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        MemoryRerunStore store;
        store.m_files[kLog] = kRecords;
        RerunTarget target;
        PreparedRerun rerun = PrepareRerun(kLog, target, store);
        ASSERT_FALSE(rerun.Refused()) << rerun.m_strRefusal;
        const std::string key = rerun.m_state.m_strKey;
        c.arrange(store, target);
        const std::atomic<int> runState{0};
        const RerunEnd end = FinishRerun(rerun, RunRerun(rerun, target.m_connection, runState, {}));
        EXPECT_TRUE(end.m_bStopped);
        EXPECT_EQ(end.m_problems,
                  (std::vector<std::string>{
                      c.why, "the error log " + kLog +
                                 " is left as it was; run --rerun-log again to go on: the "
                                 "records committed are not sent again"}));
        EXPECT_EQ(store.m_files[kLog], kRecords);
        EXPECT_FALSE(store.Has(kNew));
        EXPECT_FALSE(std::any_of(
            target.m_connection.m_calls.begin(), target.m_connection.m_calls.end(),
            [](const std::string& call) { return call.starts_with("exec delete from"); }));

        store.m_createFails.clear();
        store.m_writeFails.clear();
        store.m_renameFails.clear();
        RerunTarget again;
        const PreparedRerun next = PrepareRerun(kLog, again, store);
        ASSERT_FALSE(next.Refused()) << next.m_strRefusal;
        EXPECT_EQ(next.m_notes, std::vector<std::string>{"Going on with the rerun of " + kLog +
                                                         " that stopped part-way (the log was "
                                                         "kept as " +
                                                         kCopy + ")"});
        EXPECT_EQ(next.m_state.m_strKey, key);
        EXPECT_FALSE(store.Has("/l/e.log.2"));
    }
}

// A log edited after its rerun stopped would send that rerun's committed records again:
// it is refused, naming the copy to put back and the state to remove.
TEST_F(RerunPreparationTest, ALogEditedAfterAStoppedRerunIsRefused) {
    ASSERT_FALSE(Prepare().Refused());
    m_store.m_files[kLog] += "insert more\r\n";
    const std::map<std::string, std::string> before = m_store.m_files;
    const PreparedRerun rerun = Prepare();
    EXPECT_EQ(rerun.m_strRefusal,
              "the error log " + kLog +
                  " changed after a rerun of it stopped part-way; that rerun's committed records "
                  "would be sent again. Put back its copy " +
                  kCopy + " and run --rerun-log again to finish it, or remove " + kState +
                  " to rerun the log as it is now");
    EXPECT_EQ(m_store.m_files, before);
}

// A rerun that put its rewrite in place and stopped before clearing its marks left a log
// that is its rewrite: the marks are cleared and the log is rerun afresh, with a new key
// and copy. Marks that can't be cleared refuse the rerun.
TEST_F(RerunPreparationTest, ARewrittenLogClearsTheMarksBefore) {
    std::istringstream in(kRecords);
    ErrorLogSurvey survey;
    ASSERT_TRUE(SurveyErrorLog(in, survey));
    const RerunState old{
        "rerun 00000000000000aa", 1, 1, kCopy, true, survey.m_nSize, survey.m_nHash};
    m_store.m_files[kCopy] = "the first log";
    m_store.m_files[kState] = FormatRerunState(old);
    const std::u16string forget = JournalTableForget(FromUtf8(kTable), old.m_strKey);

    m_target.m_connection.m_failing = {forget};
    PreparedRerun refused = Prepare();
    EXPECT_EQ(refused.m_strRefusal,
              "the marks of the rerun before can't be cleared: refused: delete,42S02,208");
    EXPECT_EQ(m_store.m_files[kState], FormatRerunState(old));

    m_target.m_connection.m_failing.clear();
    const PreparedRerun rerun = Prepare();
    ASSERT_FALSE(rerun.Refused()) << rerun.m_strRefusal;
    EXPECT_TRUE(SentAny(ToUtf8(forget)));
    EXPECT_TRUE(rerun.m_notes.empty());
    EXPECT_NE(rerun.m_state.m_strKey, old.m_strKey);
    EXPECT_EQ(rerun.m_state.m_strBackup, "/l/e.log.2");
    EXPECT_FALSE(State().m_bRewriting);
    EXPECT_EQ(m_store.m_files[kCopy], "the first log");
}

// A UTF-16 log without its mark is read as UTF-16, and told so; a marked one is not told.
TEST_F(RerunPreparationTest, AnUnmarkedUtf16LogIsTold) {
    std::string utf16;
    for (const char c : kRecords) {
        utf16 += c;
        utf16 += '\0';
    }
    for (const bool marked : {false, true}) {
        MemoryRerunStore store;
        store.m_files[kLog] = (marked ? "\xFF\xFE" : "") + utf16;
        const PreparedRerun rerun = PrepareRerun(kLog, m_target, store);
        ASSERT_FALSE(rerun.Refused()) << rerun.m_strRefusal;
        EXPECT_EQ(rerun.m_warnings,
                  marked ? std::vector<std::string>{}
                         : std::vector<std::string>{"the error log has no byte-order mark; it "
                                                    "reads as UTF-16 little-endian"});
    }
}

} // namespace
