#pragma once

#include "odbcrun/core/run/ExecutionRun.h"

#include <chrono>
#include <string>
#include <string_view>

namespace odbcrun {

// The batch mode's own words on the terminal, which name what they count: the run's
// counts are batches (a statement sent to the server is one batch).

// "1 batch", "2 batches": n and the noun, singular for one.
std::string Counted(long long n, std::string_view one, std::string_view many);

// An entry's line: "a.sql: 3 batches done, 1 failed".
std::string EntryCountsLine(const std::string& row, long long nDone, long long nFailed);

// How the run ended, one line: "Completed: 5 batches done, 1 failed, in 3 entries; 1 not
// found; took 2.1 s". stopper names what stopped a run stopped from outside ("you" for
// Ctrl-C, "SIGTERM", "SIGHUP").
std::string RunEndLine(const RunTotals& totals, std::string_view stopper,
                       std::chrono::milliseconds elapsed);

// The progress line drawn on a terminal: the percentages, the rate of batches since the
// start and, once some of the run is done, the time left at that pace.
std::string ProgressLine(int filePercent, int totalPercent, long long nBatches,
                         std::chrono::milliseconds elapsed);

// The first line with text, for a line of output: cut to longest characters (a statement),
// or whole (the server's message, whose SQLSTATE comes last).
std::string FirstLine(const std::u16string& text, std::size_t longest = 80);

} // namespace odbcrun
