#pragma once

#include "odbcrun/core/ExecutionRun.h"

#include <string>

// What the progress page and the batch mode say when a run has ended.

// One line: "Completed: D done, E errors in N entries", "Stopped by you: D done, E errors in
// N entries; K entries not run", "Connection lost: ..." or "Stopped by error: ...", N
// counting the entries reached; entries not found or not readable are added ("; F not
// found", "; U could not be opened").
std::u16string RunEndText(const RunTotals& totals);

// "Failed statements were logged to PATH".
std::u16string ErrorLogText(const std::u16string& fullPath);

// The message about a lost connection, naming the server's text.
std::u16string ConnectionLostText(const RunTotals& totals);
