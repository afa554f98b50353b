#include "odbcrun/cli/InterruptStop.h"

#include <csignal>

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

std::atomic<std::atomic<int>*> g_pRunState{nullptr};
std::atomic<bool> g_bInterrupted{false};
struct sigaction g_previous;

extern "C" void OnInterrupt(int) {
    g_bInterrupted = true;
    if (std::atomic<int>* runState = g_pRunState.load()) {
        *runState = 1;
    }
}

} // namespace

InterruptStop::InterruptStop(std::atomic<int>& runState) {
    g_bInterrupted = false;
    g_pRunState = &runState;
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // One-shot: the next Ctrl-C takes the default action. Interrupted system calls resume,
    // so a statement being executed finishes.
    action.sa_flags = SA_RESETHAND | SA_RESTART;
    sigaction(SIGINT, &action, &g_previous);
}

InterruptStop::~InterruptStop() {
    sigaction(SIGINT, &g_previous, nullptr);
    g_pRunState = nullptr;
}

bool InterruptStop::Interrupted() const {
    return g_bInterrupted;
}
