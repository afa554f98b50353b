#include "plusrun/sys/RunningChild.h"

#include <windows.h>

#include <cstdint>

namespace plusrun {

// Here the group is the child's job object: Windows calls the console handler on a thread
// of its own, which ends the job as any thread may.
std::atomic<int> g_nRunningChildGroup{0};
std::atomic<bool> g_bChildKilledByUser{false};

void KillRunningChildForUser() noexcept {
    g_bChildKilledByUser = true;
    if (const int job = g_nRunningChildGroup.load(); job != 0)
        TerminateJobObject(reinterpret_cast<HANDLE>(static_cast<std::intptr_t>(job)), 137);
}

} // namespace plusrun
