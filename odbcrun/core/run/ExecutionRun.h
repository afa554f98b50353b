#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/run/RunState.h"
#include "odbcrun/core/run/RunView.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/server/Connection.h"

#include <atomic>
#include <string>
#include <vector>

namespace odbcrun {

// Runs every entry of list, in order, over connections, showing rows and progress in view.
// connections: at least one; each beside the first is set up like it (the same database).
//
// Call it on the run's thread; it sets runState to RUN_STATE_RUNNING at its start and to
// RUN_STATE_IDLE at its end. Another thread requests a stop by storing RUN_STATE_STOP: the
// run notices it before the next character of a script and after each entry; a statement
// being executed or an open question is not interrupted. A failure that shows the
// connection gone stops the run the same way, without asking.
//
// Every entry gets a row: "Invalid entry: ..." (InvalidEntryText); "File not found:
// '<entry>'" (quoted, so that trailing blanks show); "Not a regular file: <entry> (...)" for a
// folder, FIFO, device or socket, which is never opened nor named to the server; "<entry>" with its
// counts; the entry a stop interrupted, "<entry> (stopped)" or "<entry> (connection lost)" with its
// counts so far; "Not run: <entry>" for each entry after it. "Whole database" shows the share of
// entries finished, so a stopped run never shows 100.
//
// A failed statement is put to view.AskStatementError unless ignoreErrors is set; the
// answer's check-box state is stored back into ignoreErrors. Failures are appended to the
// UTF-16 error log at errorLogPath unless it is empty; a log that can't be written is told
// once for the whole run.
//
// journal, when given, hears of every entry started and finished and every batch
// committed. resume, when given, starts the run where an earlier one stopped: the entries
// before it get the row "Already loaded: <entry>" (but those it lists to run again run in
// their turn), and of its entry the batches committed already are read but not sent; the
// journal hears of every entry that does not load, and why. A script that no longer splits as
// journalled stops the run (m_bResumeMismatch), and so does a journal record that could not be
// written (m_strJournalFailure), after the batch in flight.
//
// With more than one connection, consecutive data entries (IsDataEntry) run on up to
// connections.size() connections at once; any other entry waits until every entry before
// it has ended and runs alone on the first. A batch of a data entry refused for a reason
// RetryableAlone names is rolled back and the entry stops there; once the entries running
// with it have ended, the entry goes on from that batch alone, where a failure counts as
// any other. Rows appear in list order as entries start; a question holds the others at
// their next batch; a stop or a lost connection stops every connection after its batch in
// flight. With one connection the run is one entry after another.
RunTotals ExecuteScripts(const std::vector<Connection*>& connections, RunView& view,
                         const ScriptList& list, std::atomic<int>& runState,
                         std::atomic<bool>& ignoreErrors, const std::u16string& errorLogPath,
                         BatchJournal* journal = nullptr, const ResumePoint* resume = nullptr);

} // namespace odbcrun
