#pragma once

#include "odbcrun/core/errorlog/SharedErrorLog.h"
#include "odbcrun/core/run/RunView.h"
#include "odbcrun/core/script/ScriptSteps.h"
#include "odbcrun/core/server/Connection.h"

#include <atomic>
#include <functional>
#include <string>
#include <utility>

namespace odbcrun {

// Carries out the steps of one entry after another against the connection: executes the
// statements (asking about failures or logging them), commits, switches autocommit around
// each script, moves "Current file", and counts the entry's successes and failures, each
// batch once. A failure that shows the connection gone is logged without asking and stops
// the run (runState becomes RUN_STATE_CONNECTION_LOST). Each batch sent and each failure,
// with its entry's row, is told to the view. log is the run's, shared with the steps of
// its other connections.
class RunSteps : public ScriptSteps {
public:
    RunSteps(Connection& connection, RunView& view, std::atomic<int>& runState,
             std::atomic<bool>& ignoreErrors, SharedErrorLog& log);

    // Before an entry's steps: its counts start at 0. row is the entry's row in the view;
    // scriptPath its resolved path, which the log's file header and a failed commit's
    // record name.
    void StartEntry(int row, const std::u16string& scriptPath);
    int Done() const { return m_nDone; }
    int Errors() const { return m_nErrors; }
    // The last Commit step committed.
    bool LastCommitted() const { return m_bLastCommitted; }
    // The last Commit step's answer never came (the connection was lost while it was sent):
    // the batch it ended may or may not be committed.
    bool LastCommitInDoubt() const { return m_bLastInDoubt; }
    // The connection was found gone, and the failure that showed it.
    bool ConnectionLost() const { return m_bConnectionLost; }
    const std::u16string& LostError() const { return m_strLostError; }

    // The statement that records the next batch: it goes beside the batch to the
    // connection, which sends it in the batch's transaction. A record that fails fails its
    // batch.
    void CarryRecord(std::u16string record) { m_batch.m_strRecord = std::move(record); }

    // The entry loads at the same time as others: a batch that fails for a reason
    // RetryableAlone names is rolled back, with its record, and neither counted nor logged;
    // the entry's later steps are then the caller's to drop (Deferred), to send again alone
    // from that batch once the others have ended.
    void SetDeferrable(bool deferrable) { m_bDeferrable = deferrable; }
    bool Deferred() const { return m_bDeferred; }
    // Called before each batch is sent: where a connection waits while another's question
    // is open.
    void SetBeforeBatch(std::function<void()> beforeBatch) {
        m_beforeBatch = std::move(beforeBatch);
    }

    void Begin() override;
    void Execute(std::u16string& statement, const std::u16string* scriptPath) override;
    void Commit() override;
    void Progress(int percent) override;
    void End() override;

    // Runs one statement. A failure is put to the view for correction unless errors are
    // ignored or the connection is gone, rerun as often as the user saves a change, and
    // otherwise counted and logged (under the script's header when firstFailure is given
    // and armed). statement ends up in its last form. True when it succeeded.
    bool ExecuteStatement(std::u16string& statement, bool* firstFailure,
                          const std::u16string* scriptPath);

private:
    // After a failure: when the connection is gone, notes it and stops the run.
    bool CheckConnectionLost();
    void LogError(const std::u16string& statement, bool* firstFailure,
                  const std::u16string* scriptPath);

    Connection& m_connection;
    RunView& m_view;
    std::atomic<int>& m_runState;
    std::atomic<bool>& m_bIgnoreErrors;
    SharedErrorLog& m_log;
    int m_nRow = -1;
    std::u16string m_strScriptPath;
    int m_nDone = 0;
    int m_nErrors = 0;
    bool m_bFirstFailure = false; // the script's file header is still to be logged
    bool m_bConnectionLost = false;
    bool m_bLastCommitted = false;
    bool m_bLastInDoubt = false;
    std::u16string m_strLostError;
    // The batch the next commit ends, for its log record, and whether it failed already.
    bool m_bPending = false;
    bool m_bPendingFailed = false;
    std::u16string m_strUncommitted;
    // The batch being sent, with the record it carries; kept, so its buffers serve every batch.
    Batch m_batch;
    bool m_bDeferrable = false;
    bool m_bDeferred = false;
    std::function<void()> m_beforeBatch;
};

} // namespace odbcrun
