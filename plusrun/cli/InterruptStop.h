#pragma once

#include "common/sys/InterruptStop.h"

#include <atomic>

namespace plusrun {

// While it lives, the first Ctrl-C (SIGINT) requests a stop as the wizard's Cancel does: it
// sets the stop flag, so the script in progress runs to its end and the next one doesn't
// start. Each is answered at once on standard error. A second Ctrl-C, SIGTERM or SIGHUP (a
// closed terminal) stops the run for good: SQL*Plus and every process it started are killed
// at once (RunningChild.h). The previous handling of the signals comes back when it goes. One
// at a time.
class InterruptStop {
public:
    explicit InterruptStop(std::atomic<bool>& bStopRun);

    // Whether Ctrl-C, SIGTERM or SIGHUP came since it was made.
    bool Interrupted() const { return m_stop.Interrupted(); }
    // The exit status that tells how: 130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP.
    int ExitStatus() const { return m_stop.ExitStatus(); }
    // The signal as a user names it: "Ctrl-C", "SIGTERM", "SIGHUP".
    const char* SignalName() const { return m_stop.SignalName(); }

private:
    common::InterruptStop m_stop;
};

} // namespace plusrun
