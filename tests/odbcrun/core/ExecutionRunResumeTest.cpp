#include "ExecutionRunFakes.h"

namespace {

// A journal that records what it hears, one line per call.
class RecordingJournal : public BatchJournal {
public:
    std::vector<std::string> m_calls;
    void EntryStarted(int entry, const std::u16string& entryText, const std::u16string&) override {
        m_calls.push_back("start " + std::to_string(entry) + " " + ToUtf8(entryText));
    }
    void BatchStarting(int entry, uint64_t batch, uint64_t offset) override {
        m_calls.push_back("sending " + std::to_string(entry) + " " + std::to_string(batch) + " @" +
                          std::to_string(offset));
    }
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override {
        m_calls.push_back("committed " + std::to_string(entry) + " " + std::to_string(batch) +
                          " @" + std::to_string(offset));
    }
    void EntryFinished(int entry) override {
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
        return ExecuteScripts(m_connection, m_view, m_list, m_runState, m_bIgnoreErrors,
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
// counts too, so the numbers stay those of the text. A data file is journalled when done.
TEST_F(ExecutionRunResumeTest, TheJournalHearsOfEveryCommittedBatch) {
    const RunTotals totals = Resume(nullptr);
    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
    EXPECT_EQ(m_journal.m_calls,
              (std::vector<std::string>{
                  "start 0 a.sql", "sending 0 1 @6", "committed 0 1 @6", "committed 0 2 @6",
                  "finished 0", "start 1 b.sql", "sending 1 1 @6", "committed 1 1 @6",
                  "sending 1 2 @12", "committed 1 2 @12", "committed 1 3 @16", "sending 1 4 @19",
                  "committed 1 4 @19", "finished 1", "start 2 c.bcp", "finished 2"}));
}

// A refused commit is not journalled: resuming sends that batch again.
TEST_F(ExecutionRunResumeTest, ARefusedCommitIsNotJournalled) {
    m_connection.m_nCommitResult = -1;
    Resume(nullptr);
    for (const auto& call : m_journal.m_calls) {
        EXPECT_EQ(call.rfind("committed", 0), std::string::npos) << call;
    }
}

// Resumed after batch 2 of b.sql: a.sql is not run again, b.sql's first two batches are
// read but not sent, and the run goes on with the rest.
TEST_F(ExecutionRunResumeTest, ResumingSkipsWhatWasCommitted) {
    const ResumePoint point{1, 2, 12};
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

// Resumed after the last batch of a script: nothing of it is sent. Resumed at an entry
// start: the entry runs whole.
TEST_F(ExecutionRunResumeTest, ResumingAtTheEdgesOfAScript) {
    const ResumePoint afterAll{1, 4, 19};
    Resume(&afterAll);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"BU"}));

    m_connection.m_calls.clear();
    const ResumePoint atStart{1, 0, 0};
    Resume(&atStart);
    EXPECT_EQ(Statements(), (std::vector<std::string>{"S1", "S2", "S3", "BU"}));
}

// A script that no longer splits where the journal says (a batch boundary moved, or the
// script is shorter) stops the run before anything of it is sent.
TEST_F(ExecutionRunResumeTest, AScriptThatSplitsElsewhereStopsTheRun) {
    const ResumePoint cases[] = {{1, 2, 11}, {1, 5, 19}};
    for (const ResumePoint& point : cases) {
        m_connection.m_calls.clear();
        const RunTotals totals = Resume(&point);
        EXPECT_TRUE(totals.m_bResumeMismatch) << point.m_nBatches;
        EXPECT_EQ(totals.m_end, RUN_END_STOPPED_BY_USER);
        EXPECT_EQ(Statements(), std::vector<std::string>{}) << point.m_nBatches;
        EXPECT_EQ(totals.m_nNotRun, 1);
    }
}
