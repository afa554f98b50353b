#pragma once

#include <atomic>

namespace plusrun {

// The process group of the SQL*Plus child that runs now (0: none). The batch mode's signal
// handler ends it at once when the user stops the run for good (a second Ctrl-C, SIGTERM),
// and notes that in g_bChildKilledByUser, so the run tells a kill by the user from a crash.
// On Windows the value is the handle of the child's job object (ChildProcess.h).
extern std::atomic<int> g_nRunningChildGroup;
extern std::atomic<bool> g_bChildKilledByUser;

// Kills the running child's process group and notes it; safe in a signal handler.
void KillRunningChildForUser() noexcept;

} // namespace plusrun
