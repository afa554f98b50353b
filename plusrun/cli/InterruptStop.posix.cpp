/*
 * Installs one handler for SIGINT and SIGTERM for as long as an InterruptStop lives, keeping what
 * it learns in file-scope atomics that the accessors read. Each signal raises the stop flag; a
 * second signal, or SIGTERM at any time, also kills the running child. The destructor puts back
 * the handling the constructor saved and detaches the flag.
 */
#include "plusrun/cli/InterruptStop.h"

#include "plusrun/sys/RunningChild.h"

#include <csignal>

namespace {

// A signal handler reaches only lock-free atomics.
std::atomic<std::atomic<bool>*> g_pStopFlag{nullptr};
std::atomic<int> g_nInterrupts{0};
std::atomic<int> g_nLastSignal{0};
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

void OnInterrupt(int nSignal) {
    g_nLastSignal = nSignal;
    if (std::atomic<bool>* stop = g_pStopFlag.load())
        *stop = true;
    // Example: the first Ctrl-C makes the count 1 and only sets the flag; a second makes it 2 and
    // kills the child; SIGTERM kills even when it comes first.
    if (++g_nInterrupts > 1 || nSignal == SIGTERM)
        KillRunningChildForUser();
}

} // namespace

InterruptStop::InterruptStop(std::atomic<bool>& bStopRun) {
    g_nInterrupts = 0;
    g_nLastSignal = 0;
    g_bChildKilledByUser = false;
    g_pStopFlag = &bStopRun;
    struct sigaction action = {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Both signals are blocked while the handler runs, so a nested call can't interleave its
    // updates of the count and the last signal.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // SA_RESTART lets reads and waits that a signal interrupts resume instead of failing with
    // EINTR.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

InterruptStop::~InterruptStop() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    g_pStopFlag = nullptr;
}

bool InterruptStop::Interrupted() const {
    return g_nInterrupts > 0;
}

int InterruptStop::ExitStatus() const {
    // Ctrl-C gives 128 + SIGINT and SIGTERM gives 128 + SIGTERM; with no signal seen it still
    // reports the Ctrl-C status.
    return 128 + (g_nLastSignal == SIGTERM ? SIGTERM : SIGINT);
}
