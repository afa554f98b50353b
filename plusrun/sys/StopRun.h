#pragma once

#include <atomic>

namespace plusrun {

// The process's stop flag: set by a cancel (the wizard's Cancel, the batch mode's Ctrl-C)
// and by a SQL*Plus run that met a recognised error or could not start; cleared by the
// wizard and the batch mode before their run starts, never by the run itself. The core
// receives it as a parameter.
extern std::atomic<bool> g_bStopRun;

} // namespace plusrun
