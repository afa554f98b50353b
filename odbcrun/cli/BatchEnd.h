#pragma once

#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/LoadPlan.h"
#include "odbcrun/core/ScriptList.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace odbcrun {

// The batch mode's exit statuses besides 130 and 143, which say a signal stopped it.
enum BatchExitStatus : int {
    EXIT_ALL_DONE = 0,
    EXIT_FAILURES = 1,
    EXIT_NOT_STARTED = 2,
    EXIT_CONNECTION_LOST = 2,
};

// How long a cancelled statement may take to come back before the process ends without it.
constexpr std::chrono::milliseconds kCancelGrace{3000};

// Each line on err after "odbcrun: ".
void PrintNotes(const std::vector<std::string>& notes, std::ostream& err);

// Tells how the run ended (unless it was a dry run, whose statements were its output)
// and returns the exit status: interruptStatus when a signal stopped the run, 0 when it
// was not.
int ReportRun(const RunTotals& totals, const odbcrun::LoadPlan& plan, int interruptStatus,
              std::ostream& out, std::ostream& err);

// The end of a run whose cancelled statement never came back (a server that no longer
// answers): the statement is logged as cancelled under its script's header, a line says
// why, and the process ends at once; the thread that waits for the server is left to it.
// Runs on a thread of its own while the run's thread is held, so it writes with plain
// system calls.
[[noreturn]] void EndUnanswered(const std::u16string* statement, const ScriptList& list, int row,
                                const std::u16string& errorLog, int exitStatus);

} // namespace odbcrun
