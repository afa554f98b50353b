/*
 * Runs one script entry's statements on a connection and keeps that entry's done and error counts.
 * A caller goes StartEntry, Begin, then any mix of Execute, Commit and Progress, then End. Begin
 * switches autocommit off and arms m_bFirstFailure, so the log gets a file header before the
 * entry's first logged failure. A failed statement is retried or skipped through the view's
 * question. Answering "ignore errors" sets the shared atomic flag, which stops the questions for
 * every RunSteps that holds the same flag.
 */
#include "odbcrun/core/RunSteps.h"

#include "odbcrun/core/ErrorLog.h"

RunSteps::RunSteps(Connection& connection, RunView& view, std::atomic<bool>& ignoreErrors,
                   const std::u16string& errorLogPath)
    : m_connection(connection), m_view(view), m_bIgnoreErrors(ignoreErrors),
      m_strErrorLogPath(errorLogPath) {}

// Clears the counts and disarms the header flag; the flag is armed again only by Begin.
void RunSteps::StartEntry(const std::u16string& scriptPath) {
    m_strScriptPath = scriptPath;
    m_nDone = 0;
    m_nErrors = 0;
    m_bFirstFailure = false;
    m_strUncommitted.clear();
}

void RunSteps::Begin() {
    m_bFirstFailure = true;
    if (m_connection.DisableAutoCommit() != 0) {
        // The script still runs; its statements then commit one by one.
        m_view.MessageBox(m_connection.LastError(), u"SetAutoCommitOff", RunView::ICON_INFORMATION,
                          RunView::BUTTONS_OK);
    }
}

// A call without a script path passes no header flag, so its failure is logged without a file
// header. The statement is kept as it ends up, edits included, so that Commit can log it if the
// commit fails.
void RunSteps::Execute(std::u16string& statement, const std::u16string* scriptPath) {
    ExecuteStatement(statement, scriptPath ? &m_bFirstFailure : nullptr, scriptPath);
    m_strUncommitted = statement;
}

void RunSteps::Commit() {
    if (!IsCommitted(m_connection.Commit())) {
        // What the batch did may be lost: it counts as a failure of the script.
        ++m_nErrors;
        LogError(m_strUncommitted, &m_bFirstFailure, &m_strScriptPath);
    }
    m_strUncommitted.clear();
}

void RunSteps::Progress(int percent) {
    m_view.SetFileProgress(percent);
}

void RunSteps::End() {
    // Switching autocommit on also commits what a stop left open.
    m_connection.EnableAutoCommit();
    m_view.SetFileProgress(100);
}

// Each failing statement adds one error, however many times it is rerun. The view may edit the
// statement, which is taken by reference, so a rerun and the log both use the edited text.
void RunSteps::ExecuteStatement(std::u16string& statement, bool* firstFailure,
                                const std::u16string* scriptPath) {
    for (;;) {
        if (m_connection.Execute(statement) == 0) {
            ++m_nDone;
            return;
        }
        // Once errors are ignored, a failure is counted and logged without asking.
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
}

void RunSteps::LogError(const std::u16string& statement, bool* firstFailure,
                        const std::u16string* scriptPath) {
    LogFailure(m_strErrorLogPath, firstFailure, scriptPath, statement, m_connection.LastError(),
               [this](const std::u16string& text) {
                   m_view.MessageBox(text, u"Error", RunView::ICON_STOP, RunView::BUTTONS_OK);
               });
}
