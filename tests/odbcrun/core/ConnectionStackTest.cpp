#include "ExecutionRunFakes.h"

#include "odbcrun/core/run/ConnectionStack.h"

#include <chrono>

namespace {

using Calls = std::vector<std::string>;

// Refuses a batch whose INSERTs went merged.
class RefusesMerged : public FakeConnection {
public:
    int Execute(const Batch& batch) override {
        const int rc = FakeConnection::Execute(batch);
        if (batch.m_strText.find(u"),(") != std::u16string::npos)
            return Fail({u"42000", 8152, u"merged refused"});
        return rc;
    }
};

// Keeps what the connections tell it.
class RecordingReport : public BatchReport {
public:
    int m_nSent = 0;
    std::vector<std::string> m_failed;
    void BatchSent() override { ++m_nSent; }
    void BatchFailed(const std::u16string& statement, const std::u16string& error) override {
        m_failed.push_back(ToUtf8(statement) + " / " + ToUtf8(error));
    }
};

const std::u16string kTwoInserts = u"insert into t values (1)\r\ninsert into t values (2)\r\n";

} // namespace

// With every layer, a merged try the server refuses is sent again as written, and is told
// of, and stops the run, only as the batch's own answer: here a success. A batch of its own
// that fails is told with the user's text, never the record beside it, and stops the run.
TEST(ConnectionStackTest, TheReportAndTheStopSeeOnlyTheBatchsOwnAnswer) {
    RefusesMerged driver;
    RecordingReport report;
    std::atomic<int> runState{RUN_STATE_RUNNING};
    ConnectionLayers layers;
    layers.m_bMergeInserts = true;
    layers.m_bStopOnError = true;
    layers.m_pReport = &report;
    ConnectionStack stack(driver, layers, runState);

    ASSERT_EQ(stack.Top().DisableAutoCommit(), 0);
    EXPECT_EQ(stack.Top().Execute(Batch(kTwoInserts, u"REC 1")), 0);
    EXPECT_EQ(driver.m_calls,
              (Calls{"autocommit off", "exec insert into t values (1),(2)\r\n + REC 1", "rollback",
                     "exec " + ToUtf8(kTwoInserts) + " + REC 1"}));
    EXPECT_EQ(report.m_nSent, 1);
    EXPECT_EQ(report.m_failed, Calls{});
    EXPECT_EQ(runState, RUN_STATE_RUNNING);
    EXPECT_FALSE(stack.StoppedByError());

    EXPECT_EQ(stack.Top().Commit(), 0);
    EXPECT_NE(stack.Top().Execute(Batch(u"select FAIL", u"REC 2")), 0);
    EXPECT_EQ(report.m_failed, Calls{"select FAIL / bad: select FAIL,42000,102"});
    EXPECT_EQ(runState, RUN_STATE_STOP);
    EXPECT_TRUE(stack.StoppedByError());
}

// Without layers asked for, the run sends straight to the driver; a cancel given makes the
// connection cancellable, and a statement cancelled on it fails naming who cancelled it.
TEST(ConnectionStackTest, ACancelGivenMakesTheConnectionCancellable) {
    FakeConnection driver;
    std::atomic<int> runState{RUN_STATE_RUNNING};
    ConnectionStack bare(driver, ConnectionLayers{}, runState);
    EXPECT_EQ(&bare.Top(), &driver);
    EXPECT_EQ(bare.Cancellable(), nullptr);

    int cancels = 0;
    ConnectionLayers layers;
    layers.m_cancel = [&] { return ++cancels, 0; };
    ConnectionStack stack(driver, layers, runState);
    ASSERT_NE(stack.Cancellable(), nullptr);
    driver.m_onExecute = [&](const std::u16string&) {
        stack.Cancellable()->Cancel(
            std::chrono::hours(1), [](const std::u16string*) {}, u"SIGTERM");
    };
    EXPECT_NE(stack.Top().Execute(u"select FAIL"), 0);
    stack.Cancellable()->Finish();
    EXPECT_EQ(cancels, 1);
    EXPECT_EQ(stack.Top().LastOutcome().m_strCancelledBy, u"SIGTERM");
    EXPECT_EQ(stack.Top().LastOutcome().First().m_strState, u"42000");
    EXPECT_EQ(stack.Top().LastError(), u"Cancelled by SIGTERM: bad: select FAIL,42000,102");
    EXPECT_EQ(driver.LastOutcome().m_strCancelledBy, u"");
}
