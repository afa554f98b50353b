#pragma once

#include "odbcrun/core/run/ExecutionRun.h"

#include <string>

namespace odbcrun {

// What the progress page and the batch mode say when a run has ended.

// One line: "Completed: D done, E errors in N entries", "Stopped by you: D done, E errors in
// N entries; K entries not run", "Connection lost: ..." or "Stopped by error: ...", N
// counting the entries reached; entries not found or not readable are added ("; F not
// found", "; U could not be opened").
std::u16string RunEndText(const RunTotals& totals);

// "Failed statements were logged to PATH".
std::u16string ErrorLogText(const std::u16string& fullPath);

// What became of the run's failures in the error log at fullPath: ErrorLogText when any
// were logged, and a line "N failed statements could not be written to the error log:
// REASON" when any were not; empty when there was nothing to log.
std::u16string ErrorLogEndText(const RunTotals& totals, const std::u16string& fullPath);
// The word the journal's "end" record gives a run that ended so.
const char* JournalEndWord(RunEnd end);

// The message about a lost connection, naming the server's text.
std::u16string ConnectionLostText(const RunTotals& totals);

} // namespace odbcrun
