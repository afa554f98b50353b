#pragma once

#include "common/core/ExitStatus.h"
#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/script/ScriptList.h"

#include <chrono>
#include <ostream>
#include <string>
#include <vector>

namespace odbcrun {

// What the batch mode knows of a run's end besides its totals.
struct RunEndReport {
    int m_nInterruptStatus = 0;         // 130, 143 or 129 when a signal stopped it
    std::string m_strStoppedBy = "you"; // who, in the end line
    bool m_bOutputLost = false;         // its output was closed
    std::chrono::milliseconds m_elapsed{0};
};

// How long a cancelled statement may take to come back before the process ends without it.
constexpr std::chrono::milliseconds kCancelGrace{3000};

// Each line on err after "odbcrun: ".
void PrintNotes(const std::vector<std::string>& notes, std::ostream& err);

// Tells how the run ended (unless it was a dry run, whose statements were its output)
// and returns the exit status (common/core/ExitStatus.h): 1 for a lost connection, a stop
// on error or a closed output, the signal's status when one stopped the run, 3 when
// anything failed, else 0.
int ReportRun(const RunTotals& totals, const odbcrun::LoadPlan& plan, const RunEndReport& report,
              std::ostream& out, std::ostream& err);

// The end of a run whose cancelled statement never came back (a server that no longer
// answers): the statement is logged as cancelled under its script's header, a line says
// why, and the process ends at once; the thread that waits for the server is left to it.
// Runs on a thread of its own while the run's thread is held, so it writes with plain
// system calls.
[[noreturn]] void EndUnanswered(const std::u16string* statement, const ScriptList& list, int row,
                                const std::u16string& errorLog, const std::u16string& by,
                                int exitStatus);

} // namespace odbcrun
