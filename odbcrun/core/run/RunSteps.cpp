#include "odbcrun/core/run/RunSteps.h"

#include "odbcrun/core/fast/RetryableFailure.h"
#include "odbcrun/core/run/RunState.h"

namespace odbcrun {

RunSteps::RunSteps(Connection& connection, RunView& view, std::atomic<int>& runState,
                   std::atomic<bool>& ignoreErrors, SharedErrorLog& log)
    : m_connection(connection), m_view(view), m_runState(runState), m_bIgnoreErrors(ignoreErrors),
      m_log(log) {}

void RunSteps::StartEntry(int row, const std::u16string& scriptPath) {
    m_nRow = row;
    m_strScriptPath = scriptPath;
    m_nDone = 0;
    m_nErrors = 0;
    m_bFirstFailure = false;
    m_bPending = false;
    m_bPendingFailed = false;
    m_bDeferred = false;
    m_strUncommitted.clear();
}

void RunSteps::Begin() {
    m_bFirstFailure = true;
    // "Current file" is this script's from here on, so that a stop in it shows how far it
    // got and not the end of the one before.
    m_view.SetFileProgress(0);
    if (m_connection.DisableAutoCommit() != 0 && !CheckConnectionLost()) {
        // The script still runs; its statements then commit one by one.
        m_view.MessageBox(m_connection.LastError(), u"SetAutoCommitOff", RunView::ICON_INFORMATION,
                          RunView::BUTTONS_OK);
    }
}

void RunSteps::Execute(std::u16string& statement, const std::u16string* scriptPath) {
    if (m_beforeBatch) {
        m_beforeBatch();
    }
    if (!scriptPath) {
        // A data file's failure stands under a header of its own, not under the script
        // before it, where a rerun of the log would put it back.
        m_bFirstFailure = true;
        scriptPath = &m_strScriptPath;
    }
    m_bPendingFailed = !ExecuteStatement(statement, &m_bFirstFailure, scriptPath);
    m_bPending = !m_bDeferred;
    m_strUncommitted = statement;
    m_batch.m_strRecord.clear();
}

void RunSteps::Commit() {
    // A driver may answer a commit on a connection it found gone with success, committing
    // nothing: a batch cut by the lost connection is never done.
    const bool committed = m_connection.Commit() == 0;
    if (!committed) {
        m_view.BatchFailed(m_nRow, u"COMMIT", m_connection.LastError());
    }
    m_bLastCommitted = committed && !(m_bPendingFailed ? CheckConnectionLost() : m_bConnectionLost);
    m_bLastInDoubt = false;
    if (!m_bLastCommitted) {
        // A batch that ran whole, whose commit found the connection gone, may have been
        // committed before it went; one that failed, or was cut, was not.
        m_bLastInDoubt = CheckConnectionLost() && m_bPending && !m_bPendingFailed;
        // A batch that ran but whose work the refused commit lost is a failure, not a
        // success. A batch that failed already was counted and logged once, and a commit
        // with nothing pending loses nothing.
        if (m_bPending && !m_bPendingFailed) {
            --m_nDone;
            ++m_nErrors;
            LogError(m_strUncommitted, &m_bFirstFailure, &m_strScriptPath);
        }
    }
    m_bPending = false;
    m_bPendingFailed = false;
    m_strUncommitted.clear();
}

void RunSteps::Progress(int percent) {
    m_view.SetFileProgress(percent);
}

void RunSteps::End() {
    // Switching autocommit on also commits what a stop left open.
    m_connection.EnableAutoCommit();
    // "Current file" shows how far a stopped script got.
    if (m_runState.load() <= RUN_STATE_RUNNING)
        m_view.SetFileProgress(100);
}

bool RunSteps::ExecuteStatement(std::u16string& statement, bool* firstFailure,
                                const std::u16string* scriptPath) {
    for (;;) {
        m_view.BatchSent();
        // The batch lends its text for the send and takes it back: no copy of every batch.
        m_batch.m_strText.swap(statement);
        const int result = m_connection.Execute(m_batch);
        m_batch.m_strText.swap(statement);
        if (result == 0) {
            ++m_nDone;
            return true;
        }
        m_view.BatchFailed(m_nRow, statement, m_connection.LastError());
        // Nothing can be rerun on a connection that is gone.
        if (CheckConnectionLost()) {
            break;
        }
        if (m_bDeferrable && RetryableAlone(m_connection.LastOutcome()) &&
            m_connection.Rollback() == 0) {
            m_bDeferred = true;
            return false;
        }
        if (m_bIgnoreErrors) {
            break;
        }
        const RunView::StatementErrorAnswer answer =
            m_view.AskStatementError(statement, m_connection.LastError());
        m_bIgnoreErrors = answer.m_bIgnoreErrors;
        if (!answer.m_bRerun) {
            break;
        }
    }
    ++m_nErrors;
    LogError(statement, firstFailure, scriptPath);
    return false;
}

bool RunSteps::CheckConnectionLost() {
    if (m_bConnectionLost) {
        return true;
    }
    if (!m_connection.LostConnection()) {
        return false;
    }
    m_bConnectionLost = true;
    m_strLostError = m_connection.LastError();
    m_runState = RUN_STATE_CONNECTION_LOST;
    return true;
}

void RunSteps::LogError(const std::u16string& statement, bool* firstFailure,
                        const std::u16string* scriptPath) {
    // A batch cut short by a lost connection or a cancel is the resume's to send again, so
    // a rerun of the log must not send it too.
    const std::u16string cutShort = CutShortReason(m_bConnectionLost, m_connection.LastOutcome());
    m_log.Log(firstFailure, scriptPath, statement, m_connection.LastError(), cutShort);
}

} // namespace odbcrun
