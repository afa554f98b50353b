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

const std::u16string kTwoInserts = u"insert into t values (1)\r\ninsert into t values (2)\r\n";

} // namespace

// With every layer, a merged try the server refuses is sent again as written, and stops the
// run only as the batch's own answer: here a success. A batch of its own that fails stops
// the run, its record beside it and never glued on.
TEST(ConnectionStackTest, TheReportAndTheStopSeeOnlyTheBatchsOwnAnswer) {
    RefusesMerged driver;
    std::atomic<int> runState{RUN_STATE_RUNNING};
    ConnectionLayers layers;
    layers.m_bMergeInserts = true;
    layers.m_bStopOnError = true;
    ConnectionStack stack(driver, layers, runState);

    ASSERT_EQ(stack.Top().DisableAutoCommit(), 0);
    EXPECT_EQ(stack.Top().Execute(Batch(kTwoInserts, u"REC 1")), 0);
    EXPECT_EQ(driver.m_calls,
              (Calls{"autocommit off", "exec insert into t values (1),(2)\r\n + REC 1", "rollback",
                     "exec " + ToUtf8(kTwoInserts) + " + REC 1"}));
    EXPECT_EQ(runState, RUN_STATE_RUNNING);
    EXPECT_FALSE(stack.StoppedByError());

    EXPECT_EQ(stack.Top().Commit(), 0);
    EXPECT_NE(stack.Top().Execute(Batch(u"select FAIL", u"REC 2")), 0);
    EXPECT_EQ(driver.m_calls.back(), "exec select FAIL + REC 2");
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
