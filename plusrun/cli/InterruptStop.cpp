#include "plusrun/cli/InterruptStop.h"

#include "plusrun/sys/RunningChild.h"

namespace plusrun {

namespace {

void SetStopFlag(void* bStopRun) {
    static_cast<std::atomic<bool>*>(bStopRun)->store(true);
}

void KillChild(void*) {
    KillRunningChildForUser();
}

// The kill of an earlier run is forgotten before the handler can note a new one.
common::InterruptActions Actions(std::atomic<bool>& bStopRun) {
    g_bChildKilledByUser = false;
    return {.requestStop = {SetStopFlag, &bStopRun},
            .stopAtOnce = {KillChild, nullptr},
            .cancel = {},
            .program = "plusrun",
            .firstNotice = "stopping after the current script; press Ctrl-C again to kill "
                           "SQL*Plus and stop at once",
            .atOnceNotice = "killing SQL*Plus and stopping at once",
            .bHangUp = true};
}

} // namespace

InterruptStop::InterruptStop(std::atomic<bool>& bStopRun) : m_stop(Actions(bStopRun)) {}

} // namespace plusrun
