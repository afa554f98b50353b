/*
 * Defines the wizard's process-wide run values: no run, errors not ignored, no error log, size
 * zero.
 */
#include "odbcrun/ui/RunGlobals.h"

#include "odbcrun/core/run/ExecutionRun.h"

namespace odbcrun {

std::atomic<int> g_nRunState{RUN_STATE_IDLE};
std::atomic<bool> g_bIgnoreErrors{false};
std::u16string g_strErrorLogPath;
long long g_nMaxScriptSize = 0;

} // namespace odbcrun
