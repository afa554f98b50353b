#pragma once

#include "common/core/ExitStatus.h"

namespace plusrun {

// The batch mode's exit statuses, as both programs give them (common/core/ExitStatus.h);
// the signals' statuses come from InterruptStop.
enum BatchExit : int {
    // Every script ran, and no output line began with an Oracle error prefix.
    kExitDone = common::kExitDone,
    // The run stopped: a failed script, a log that could not be written, a closed output.
    kExitStopped = common::kExitStopped,
    // Nothing ran: usage, no client, no log, no scripts, a failed connection test ...
    kExitNothingRan = common::kExitNotStarted,
    // Every script ran, but Oracle error lines appeared.
    kExitErrorLines = common::kExitFailures,
};

} // namespace plusrun
