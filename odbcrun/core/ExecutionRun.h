#pragma once

#include "odbcrun/core/Connection.h"
#include "odbcrun/core/RunView.h"
#include "odbcrun/core/ScriptList.h"

#include <atomic>
#include <string>

// Run states, the meaning of runState (g_nRunState in the program).
enum RunState : int {
    RUN_STATE_IDLE = -1,   // no run is going on
    RUN_STATE_RUNNING = 0, // a run goes on
    RUN_STATE_STOP = 1,    // a stop was requested; any value above 0 means stop
};

// What a run did, summed over its entries; the batch mode prints it and derives its exit
// status from it. The rows of the view tell the same per entry.
struct RunTotals {
    int m_nEntries = 0;    // entries that got a row
    int m_nDone = 0;       // statements that succeeded
    int m_nErrors = 0;     // statements (and commits) that failed
    int m_nNotFound = 0;   // entries with no file or folder at their path
    int m_nUnreadable = 0; // scripts that could not be opened or read to their end
    bool m_bStopped = false;
};

// Runs every entry of list, in order, over connection, showing rows and progress in view.
//
// Call it on the worker thread; it sets runState to RUN_STATE_RUNNING at its start and to
// RUN_STATE_IDLE at its end. Another thread requests a stop by storing RUN_STATE_STOP: the
// run notices it before the next character of a script, after each entry and after each
// entry's progress update; a statement being executed or an open question is not
// interrupted.
//
// A failed statement is put to view.AskStatementError unless ignoreErrors is set; the
// answer's check-box state is stored back into ignoreErrors. Failures are appended to the
// UTF-16 error log at errorLogPath unless it is empty.
RunTotals ExecuteScripts(Connection& connection, RunView& view, const ScriptList& list,
                         std::atomic<int>& runState, std::atomic<bool>& ignoreErrors,
                         const std::u16string& errorLogPath);
