#include "odbcrun/cli/InterruptStop.h"

#include "odbcrun/core/ExecutionRun.h"

namespace odbcrun {

namespace {

void RequestStop(void* runState) {
    static_cast<std::atomic<int>*>(runState)->store(RUN_STATE_STOP);
}

} // namespace

InterruptStop::InterruptStop(std::atomic<int>& runState, std::function<void()> onCancel)
    : m_stop({{RequestStop, &runState}, {}, std::move(onCancel)}) {}

} // namespace odbcrun
