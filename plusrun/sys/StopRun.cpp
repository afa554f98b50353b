/*
 * Defines the process's stop flag, which starts cleared.
 */
#include "plusrun/sys/StopRun.h"

namespace plusrun {

std::atomic<bool> g_bStopRun{false};

} // namespace plusrun
