#pragma once

namespace common {

// The exit statuses, with one meaning in both programs' batch modes.
enum ExitStatus : int {
    // Completed, nothing failed.
    kExitDone = 0,
    // Stopped before the end: an error that stops the run, a lost connection, a closed
    // output.
    kExitStopped = 1,
    // Did not start: usage, setup, connection, or a refused resume.
    kExitNotStarted = 2,
    // Completed, but statements failed or the server's error lines appeared.
    kExitFailures = 3,
    // Stopped by a signal: 128 and its number.
    kExitHangUp = 129,
    kExitInterrupt = 130,
    kExitTerminated = 143,
};

} // namespace common
