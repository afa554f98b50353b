#include "ExecutionRunFakes.h"

namespace {

// A journal that records what it hears, one line per call.
class RecordingJournal : public BatchJournal {
public:
    std::vector<std::string> m_calls;
    bool m_bRecords = false; // each batch carries a record statement
    int m_nWritable = -1;    // records written before the disk is full; -1: no limit
    std::string WriteFailure() const override {
        return m_nWritable == 0 ? "No space left on device" : "";
    }
    void Written() {
        if (m_nWritable > 0) {
            --m_nWritable;
        }
    }
    std::u16string m_strRecordWord = u"REC"; // FAIL: the record fails
    void EntryStarted(int entry, const std::u16string& entryText, const std::u16string&) override {
        m_calls.push_back("start " + std::to_string(entry) + " " + ToUtf8(entryText));
    }
    std::u16string BatchRecord(int entry, uint64_t batch, uint64_t offset) override {
        const std::string at =
            std::to_string(entry) + " " + std::to_string(batch) + " @" + std::to_string(offset);
        m_calls.push_back("sending " + at);
        return m_bRecords ? m_strRecordWord + u" " + FromUtf8(at) : u"";
    }
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override {
        m_calls.push_back("committed " + std::to_string(entry) + " " + std::to_string(batch) +
                          " @" + std::to_string(offset));
        Written();
    }
    void BatchInDoubt(int entry, uint64_t batch, uint64_t offset) override {
        m_calls.push_back("doubt " + std::to_string(entry) + " " + std::to_string(batch) + " @" +
                          std::to_string(offset));
    }
    void EntryMissed(int entry, const std::u16string& text, std::string_view word) override {
        m_calls.push_back("missed " + std::to_string(entry) + " " + ToUtf8(text) + " " +
                          std::string(word));
    }
    void EntryFinished(int entry, const ScriptContent*) override {
        m_calls.push_back("finished " + std::to_string(entry));
    }
};

class ExecutionRunResumeTest : public ExecutionRunTest {
protected:
    void SetUp() override {
        ExecutionRunTest::SetUp();
        // Offsets: "S1\ngo\n" ends at 6, "S2\ngo\n" at 12, "\ngo\n" at 16, "S3\n" at 19.
        WriteFile("a.sql", "A1\ngo\n");
        WriteFile("b.sql", "S1\ngo\nS2\ngo\n\ngo\nS3\n");
        WriteFile("c.bcp", "1\t2\n");
        AddEntry("a.sql");
        AddEntry("b.sql");
        AddEntry("c.bcp");
    }
    RunTotals Resume(const ResumePoint* point) {
        return ExecuteScripts({&m_connection}, m_view, m_list, m_runState, m_bIgnoreErrors,
                              m_strLogPath, &m_journal, point);
    }
    std::vector<std::string> Statements() const {
        std::vector<std::string> out;
        for (const auto& c : m_connection.m_calls) {
            if (c.rfind("exec ", 0) == 0) {
                out.push_back(c.substr(5, 2));
            }
        }
        return out;
    }
    RecordingJournal m_journal;
};

} // namespace

// Every committed batch is journalled with its number and where it ended; an empty batch
// counts too, so the numbers stay those of the text. A data file is a batch of its own.
TEST_F(ExecutionRunResumeTest, TheJournalHearsOfEveryCommittedBatch) {
    const RunTotals totals = Resume(nullptr);
    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
    EXPECT_EQ(m_journal.m_calls,
              (std::vector<std::string>{"start 0 a.sql", "sending 0 1 @6", "committed 0 1 @6",
                                        "committed 0 2 @6", "finished 0", "start 1 b.sql",
                                        "sending 1 1 @6", "committed 1 1 @6", "sending 1 2 @12",
                                        "committed 1 2 @12", "committed 1 3 @16", "sending 1 4 @19",
                                        "committed 1 4 @19", "finished 1", "start 2 c.bcp",
                                        "sending 2 1 @0", "committed 2 1 @0", "finished 2"}));
}

// A refused commit is not journalled: resuming sends that batch again.
TEST_F(ExecutionRunResumeTest, ARefusedCommitIsNotJournalled) {
    m_connection.m_nCommitResult = -1;
    Resume(nullptr);
    for (const auto& call : m_journal.m_calls) {
        EXPECT_EQ(call.rfind("committed", 0), std::string::npos) << call;
    }
}

// A batch is journalled only once its commit succeeded. A commit that finds the connection
// gone after its batch ran whole may have committed it: that batch is in doubt. A batch cut
// by the lost connection never committed, and a commit refused by the server is no doubt.
TEST_F(ExecutionRunResumeTest, OnlyACommitThatLostItsAnswerIsInDoubt) {
    const struct {
        const char* name;
        const char* lostAt; // the statement whose run, or whose commit, finds the server gone
        bool lostOnCommit;
        std::vector<std::string> last; // the journal's last calls
    } cases[] = {
        {"lost while committing",
         "S2",
         true,
         {"committed 1 1 @6", "sending 1 2 @12", "doubt 1 2 @12"}},
        {"lost while running", "S2", false, {"committed 1 1 @6", "sending 1 2 @12"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_connection = FakeConnection{};
        m_journal.m_calls.clear();
        bool armed = false;
        m_connection.m_onExecute = [&](const std::u16string& statement) {
            if (ToUtf8(statement).starts_with(c.lostAt)) {
                armed = c.lostOnCommit;
                m_connection.m_bLost = !c.lostOnCommit;
            }
        };
        m_connection.m_onCommit = [&] {
            if (armed) {
                m_connection.m_bLost = true;
            }
        };
        const RunTotals totals = Resume(nullptr);
        EXPECT_EQ(totals.m_end, RUN_END_CONNECTION_LOST);
        ASSERT_GE(m_journal.m_calls.size(), c.last.size());
        EXPECT_EQ(std::vector<std::string>(m_journal.m_calls.end() - c.last.size(),
                                           m_journal.m_calls.end()),
                  c.last);
    }
}

// A journal record that can't be written stops the run after the batch in flight: nothing
// more is sent, the entry shows as stopped, and the run says why.
TEST_F(ExecutionRunResumeTest, AJournalThatCantBeWrittenStopsTheRun) {
    m_journal.m_nWritable = 3; // a.sql's two batches, b.sql's first
    const RunTotals totals = Resume(nullptr);
    EXPECT_EQ(totals.m_strJournalFailure, "No space left on device");
    EXPECT_EQ(totals.m_end, RUN_END_STOPPED_BY_USER);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"A1", "S1"}));
    EXPECT_EQ(m_view.Calls("row 1"), (std::vector<std::string>{"row 1 b.sql (stopped)|1|0"}));
    EXPECT_EQ(totals.m_nNotRun, 1);
}

// Resumed after batch 2 of b.sql: a.sql is not run again, b.sql's first two batches are
// read but not sent, and the run goes on with the rest.
TEST_F(ExecutionRunResumeTest, ResumingSkipsWhatWasCommitted) {
    const ResumePoint point{1, 2, 12, {}, {}, {}};
    const RunTotals totals = Resume(&point);
    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
    EXPECT_FALSE(totals.m_bResumeMismatch);
    EXPECT_EQ(totals.m_nAlreadyLoaded, 1);
    EXPECT_EQ(totals.m_nDone, 2);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"S3", "BU"}));
    EXPECT_EQ(m_view.Calls("insert 0"),
              (std::vector<std::string>{"insert 0 Already loaded: a.sql"}));
    EXPECT_EQ(m_view.Calls("row 1"), (std::vector<std::string>{"row 1 b.sql|1|0"}));
    EXPECT_EQ(m_journal.m_calls.front(), "start 1 b.sql");
    EXPECT_EQ(m_journal.m_calls[1], "committed 1 3 @16");
    // "Whole database" starts at the share already loaded, one entry of three.
    EXPECT_EQ(m_view.Calls("total"),
              (std::vector<std::string>{"total 33", "total 66", "total 100", "total 100"}));
}

// Entries to run again are run in their turn, among those loaded before; the journal hears
// of each entry that does not load, and why.
TEST_F(ExecutionRunResumeTest, EntriesToRunAgainRunInTheirTurn) {
    AddEntry("gone.sql");
    AddEntry("a.sql");
    const ResumePoint point{4, 0, 0, {0, 3}, {}, {}};
    const RunTotals totals = Resume(&point);
    EXPECT_EQ(totals.m_nAlreadyLoaded, 2);
    EXPECT_EQ(totals.m_nNotFound, 1);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"A1", "A1"}));
    EXPECT_EQ(
        m_view.Calls("insert"),
        (std::vector<std::string>{"insert 0 a.sql...", "insert 1 Already loaded: b.sql",
                                  "insert 2 Already loaded: c.bcp",
                                  "insert 3 File not found: 'gone.sql'", "insert 4 a.sql..."}));
    EXPECT_NE(std::find(m_journal.m_calls.begin(), m_journal.m_calls.end(),
                        "missed 3 gone.sql not-found"),
              m_journal.m_calls.end());
}

// Resumed after the last batch of a script: nothing of it is sent. Resumed at an entry
// start: the entry runs whole.
TEST_F(ExecutionRunResumeTest, ResumingAtTheEdgesOfAScript) {
    const ResumePoint afterAll{1, 4, 19, {}, {}, {}};
    Resume(&afterAll);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"BU"}));

    m_connection.m_calls.clear();
    const ResumePoint atStart{1, 0, 0, {}, {}, {}};
    Resume(&atStart);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"S1", "S2", "S3", "BU"}));
}

// A script that no longer splits where the journal says (a batch boundary moved, or the
// script is shorter) stops the run before anything of it is sent.
TEST_F(ExecutionRunResumeTest, AScriptThatSplitsElsewhereStopsTheRun) {
    const ResumePoint cases[] = {{1, 2, 11, {}, {}, {}}, {1, 5, 19, {}, {}, {}}};
    for (const ResumePoint& point : cases) {
        m_connection.m_calls.clear();
        const RunTotals totals = Resume(&point);
        EXPECT_TRUE(totals.m_bResumeMismatch) << point.m_nBatches;
        EXPECT_EQ(totals.m_end, RUN_END_STOPPED_BY_USER);
        EXPECT_EQ(Statements(), std::vector<std::string>{}) << point.m_nBatches;
        EXPECT_EQ(totals.m_nNotRun, 1);
    }
}

// A batch's record goes beside the batch, in the same call, whatever the batch's first
// statement; the batch's text stays as the script holds it. A record that fails fails its
// batch, which is counted and logged, not journalled as loaded by the table.
TEST_F(ExecutionRunResumeTest, EachBatchCarriesItsRecordInItsTransaction) {
    const struct {
        const char* name;
        std::string script;
        bool recordFails;
        std::vector<std::string> calls; // of the connection, for the one script
        int done, errors;
    } cases[] = {
        {"beside the batch",
         "S1\ngo\n",
         false,
         {"autocommit off", "exec S1 + REC 0 1 @6", "commit", "commit", "autocommit on"},
         1,
         0},
        {"beside a batch that must open it",
         "create procedure p as select 1\ngo\n",
         false,
         {"autocommit off", "exec create procedure p as select 1 + REC 0 1 @34", "commit", "commit",
          "autocommit on"},
         1,
         0},
        {"a failing record fails the batch it goes with",
         "S1\ngo\n",
         true,
         {"autocommit off", "exec S1 + FAIL 0 1 @6", "commit", "commit", "autocommit on"},
         0,
         1},
        {"a failing record fails a batch that must open it",
         "create view v as select 1\ngo\n",
         true,
         {"autocommit off", "exec create view v as select 1 + FAIL 0 1 @29", "commit", "commit",
          "autocommit on"},
         0,
         1},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        WriteFile("one.sql", c.script);
        m_list.m_arrScripts = {u"one.sql"};
        m_connection.m_calls.clear();
        m_journal.m_calls.clear();
        m_journal.m_bRecords = true;
        m_journal.m_strRecordWord = c.recordFails ? u"FAIL" : u"REC";
        const RunTotals totals = Resume(nullptr);
        EXPECT_EQ(m_connection.m_calls, c.calls);
        EXPECT_EQ(totals.m_nDone, c.done);
        EXPECT_EQ(totals.m_nErrors, c.errors);
    }
}
