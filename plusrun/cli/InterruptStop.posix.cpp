#include "plusrun/cli/InterruptStop.h"

#include <csignal>

namespace {

// A signal handler reaches only lock-free atomics.
std::atomic<std::atomic<bool>*> g_pStopFlag{nullptr};
std::atomic<bool> g_bInterrupted{false};
struct sigaction g_previous;

void OnInterrupt(int) {
    g_bInterrupted = true;
    if (std::atomic<bool>* stop = g_pStopFlag.load())
        *stop = true;
}

} // namespace

InterruptStop::InterruptStop(std::atomic<bool>& bStopRun) {
    g_bInterrupted = false;
    g_pStopFlag = &bStopRun;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previous);
}

InterruptStop::~InterruptStop() {
    sigaction(SIGINT, &g_previous, nullptr);
    g_pStopFlag = nullptr;
}

bool InterruptStop::Interrupted() const {
    return g_bInterrupted;
}
