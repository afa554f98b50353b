#pragma once

namespace plusrun {

// The batch mode's exit statuses besides 130 and 143, which InterruptStop gives.
enum BatchExit : int {
    // Every script ran, and no output line began with an Oracle error prefix.
    kExitDone = 0,
    // The run stopped: a failed script, a log that could not be written, a closed output.
    kExitStopped = 1,
    // Nothing ran: usage, no client, no log, no scripts, a failed connection test ...
    kExitNothingRan = 2,
    // Every script ran, but Oracle error lines appeared.
    kExitErrorLines = 3,
};

} // namespace plusrun
