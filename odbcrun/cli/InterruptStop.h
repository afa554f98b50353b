#pragma once

#include "common/sys/InterruptStop.h"

#include <atomic>
#include <functional>
#include <string>

namespace odbcrun {

// While it lives, the first Ctrl-C (SIGINT) requests a stop of the run: it stores
// RUN_STATE_STOP in runState, as the wizard's Cancel does, and the run stops after the
// statement in progress. Each is answered at once on standard error. A second Ctrl-C,
// SIGTERM or SIGHUP stops it at once: onCancel is called
// on a thread of its own (a signal handler can't call the driver), to cancel the statement
// in progress. A third Ctrl-C ends the process the usual way. One at a time per process.
class InterruptStop {
public:
    InterruptStop(std::atomic<int>& runState, std::function<void()> onCancel);

    // A Ctrl-C or SIGTERM arrived while this object lived.
    bool Interrupted() const { return m_stop.Interrupted(); }
    // The run was stopped at once (a second Ctrl-C, SIGTERM).
    bool Cancelled() const { return m_stop.StoppedAtOnce(); }
    // The exit status that tells how: 130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP.
    int ExitStatus() const { return m_stop.ExitStatus(); }
    // Who stopped the run, in the run's end line and the error log: "you" (Ctrl-C),
    // "SIGTERM" or "SIGHUP".
    std::string StoppedBy() const;

private:
    common::InterruptStop m_stop;
};

} // namespace odbcrun
