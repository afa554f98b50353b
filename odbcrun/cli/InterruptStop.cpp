/*
 * Adapts the shared interrupt handling to this program: a stop request writes RUN_STATE_STOP into
 * the run state, and the notices name odbcrun. StoppedBy turns the signal's name into the wording
 * of the run's end line.
 */
#include "odbcrun/cli/InterruptStop.h"

#include "odbcrun/core/run/ExecutionRun.h"

namespace odbcrun {

namespace {

// runState is the address passed alongside this function in requestStop.
void RequestStop(void* runState) {
    static_cast<std::atomic<int>*>(runState)->store(RUN_STATE_STOP);
}

} // namespace

InterruptStop::InterruptStop(std::atomic<int>& runState, std::function<void()> onCancel)
    : m_stop({.requestStop = {RequestStop, &runState},
              .stopAtOnce = {},
              .cancel = std::move(onCancel),
              .program = "odbcrun",
              .firstNotice = "stopping after the current statement; press Ctrl-C again to "
                             "cancel it",
              .atOnceNotice = "cancelling the statement in progress and stopping",
              .bHangUp = true}) {}

std::string InterruptStop::StoppedBy() const {
    const std::string name = m_stop.SignalName();
    // "Ctrl-C" is reported as "you". Any other name passes through, such as "SIGTERM".
    return name == "Ctrl-C" ? "you" : name;
}

} // namespace odbcrun
