/*
 * Defines the running child's process group and the user-kill flag; the kill sets the flag even
 * when no child runs.
 */
#include "plusrun/sys/RunningChild.h"

#include <csignal>

namespace plusrun {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "a signal handler may only touch lock-free atomics");

std::atomic<int> g_nRunningChildGroup{0};
std::atomic<bool> g_bChildKilledByUser{false};

void KillRunningChildForUser() noexcept {
    g_bChildKilledByUser = true;
    // A negative pid sends SIGKILL to every process in the group.
    if (const int group = g_nRunningChildGroup.load(); group > 0)
        kill(-group, SIGKILL);
}

} // namespace plusrun
