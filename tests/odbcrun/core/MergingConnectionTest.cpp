#include "odbcrun/core/fast/MergingConnection.h"

#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

using namespace odbcrun;

namespace {

// A connection that records its calls, a batch as its text and " + " and its record when
// it carries one, and answers each batch's text as the test says.
class ScriptedConnection : public Connection {
public:
    std::vector<std::string> m_calls;
    std::function<int(const std::u16string&)> m_answer = [](const std::u16string&) { return 0; };
    int m_nRollbackResult = 0;
    bool m_bLost = false;
    std::u16string m_strLastError;
    Outcome m_outcome;

    int Execute(const Batch& batch) override {
        const std::u16string& statement = batch.m_strText;
        m_calls.push_back(ToUtf8(statement) +
                          (batch.m_strRecord.empty() ? "" : " + " + ToUtf8(batch.m_strRecord)));
        const int rc = m_answer(statement);
        if (rc != 0) {
            m_strLastError = u"failed: " + statement;
        }
        return rc;
    }
    int Commit() override {
        m_calls.push_back("commit");
        return 0;
    }
    int Rollback() override {
        m_calls.push_back("rollback");
        if (m_nRollbackResult != 0) {
            m_strLastError = u"rollback refused";
        }
        return m_nRollbackResult;
    }
    int EnableAutoCommit() override {
        m_calls.push_back("autocommit on");
        return 0;
    }
    int DisableAutoCommit() override {
        m_calls.push_back("autocommit off");
        return 0;
    }
    const Outcome& LastOutcome() const override { return m_outcome; }
    const std::u16string& LastError() const override { return m_strLastError; }
    bool LostConnection() override { return m_bLost; }
};

const std::u16string kBatch = u"insert into t values (1)\r\ninsert into t values (2)\r\n";
const std::string kMerged = "insert into t values (1),(2)\r\n";
const std::string kOriginal = "insert into t values (1)\r\ninsert into t values (2)\r\n";

// Fails the merged text only: the server refuses what the merge made of the batch.
int RefuseMerged(const std::u16string& statement) {
    return statement.find(u"),(") != std::u16string::npos ? 1 : 0;
}

class MergingConnectionTest : public ::testing::Test {
protected:
    ScriptedConnection m_inner;
    std::atomic<int> m_runState{RUN_STATE_RUNNING};
    MergingConnection m_merging{m_inner, m_runState};
};

} // namespace

// A batch that opens its transaction, with autocommit off, goes merged; it succeeds as it.
TEST_F(MergingConnectionTest, ABatchOpeningItsTransactionGoesMerged) {
    m_merging.DisableAutoCommit();
    EXPECT_EQ(m_merging.Execute(kBatch), 0);
    m_merging.Commit();
    EXPECT_EQ(m_merging.Execute(kBatch), 0);
    EXPECT_EQ(m_inner.m_calls,
              (std::vector<std::string>{"autocommit off", kMerged, "commit", kMerged}));
}

// A merged batch the server refuses is rolled back and sent as written; the caller gets the
// original's own answer, success or failure, and its error. Only the text is merged: the
// batch's record goes unchanged beside the merged try and beside the batch sent again.
TEST_F(MergingConnectionTest, ARefusedMergedBatchIsRolledBackAndSentAsWritten) {
    const std::u16string record = u"insert into journal values (1, 2)";
    const std::string carried = " + insert into journal values (1, 2)";
    for (const bool originalFails : {false, true}) {
        SCOPED_TRACE(originalFails);
        m_inner.m_calls.clear();
        m_inner.m_answer = [originalFails](const std::u16string& statement) {
            return RefuseMerged(statement) || originalFails ? 1 : 0;
        };
        m_merging.DisableAutoCommit();
        EXPECT_EQ(m_merging.Execute(Batch(kBatch, record)), originalFails ? 1 : 0);
        EXPECT_EQ(m_inner.m_calls, (std::vector<std::string>{"autocommit off", kMerged + carried,
                                                             "rollback", kOriginal + carried}));
        if (originalFails) {
            EXPECT_EQ(m_merging.LastError(), u"failed: " + kBatch);
        }
    }
}

// Only a batch whose transaction holds nothing else may be taken back by a rollback: with
// autocommit on (never switched off, switched on again, or not switched off), after another
// statement of its transaction, and for a batch that defines a procedure, it goes as written.
TEST_F(MergingConnectionTest, OnlyABatchAloneInItsTransactionIsMerged) {
    EXPECT_EQ(m_merging.Execute(kBatch), 0); // autocommit as the connection began

    m_merging.DisableAutoCommit();
    m_merging.EnableAutoCommit();
    EXPECT_EQ(m_merging.Execute(kBatch), 0);

    m_merging.DisableAutoCommit();
    m_merging.Execute(u"insert into journal values (1)");
    EXPECT_EQ(m_merging.Execute(kBatch), 0); // another statement went first

    m_merging.Commit();
    const std::u16string procedure = u"create procedure p as\r\n" + kBatch;
    EXPECT_EQ(m_merging.Execute(procedure), 0);

    EXPECT_EQ(m_inner.m_calls,
              (std::vector<std::string>{kOriginal, "autocommit off", "autocommit on", kOriginal,
                                        "autocommit off", "insert into journal values (1)",
                                        kOriginal, "commit", ToUtf8(procedure)}));
}

// A corrected rerun after a failure shares the failed batch's transaction: it goes as typed.
TEST_F(MergingConnectionTest, AStatementAfterAFailureInItsTransactionGoesAsWritten) {
    m_inner.m_answer = [](const std::u16string& statement) {
        return statement.find(u"(2)") != std::u16string::npos ? 1 : 0;
    };
    m_merging.DisableAutoCommit();
    EXPECT_EQ(m_merging.Execute(kBatch), 1);
    const std::u16string edited = u"insert into t values (1)\r\ninsert into t values (3)\r\n";
    EXPECT_EQ(m_merging.Execute(edited), 0);
    EXPECT_EQ(m_inner.m_calls, (std::vector<std::string>{"autocommit off", kMerged, "rollback",
                                                         kOriginal, ToUtf8(edited)}));
}

// A merged try that lost the connection, was stopped, or whose rollback was refused is not
// sent again: sending it could not be taken back, or could add its rows twice.
TEST_F(MergingConnectionTest, AFailedTryThatCantBeTakenBackIsNotSentAgain) {
    const struct {
        const char* name;
        bool lost;
        bool stop;
        int rollback;
        std::vector<std::string> calls;
        std::u16string error;
    } cases[] = {
        {"connection lost", true, false, 0, {"autocommit off", kMerged}, u"failed: "},
        {"stop requested", false, true, 0, {"autocommit off", kMerged, "rollback"}, u"failed: "},
        {"rollback refused",
         false,
         false,
         1,
         {"autocommit off", kMerged, "rollback"},
         u"rollback refused"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ScriptedConnection inner;
        std::atomic<int> runState{RUN_STATE_RUNNING};
        MergingConnection merging(inner, runState);
        inner.m_answer = [&](const std::u16string&) {
            inner.m_bLost = c.lost;
            if (c.stop) {
                runState = RUN_STATE_STOP;
            }
            return 1;
        };
        inner.m_nRollbackResult = c.rollback;
        merging.DisableAutoCommit();
        EXPECT_NE(merging.Execute(kBatch), 0);
        EXPECT_EQ(inner.m_calls, c.calls);
        EXPECT_EQ(merging.LastError().substr(0, c.error.size()), c.error);
    }
}
