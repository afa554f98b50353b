/*
 * Keeps the program's interrupt actions in lock-free atomics for the signal handler, and decides
 * for each signal between asking the run to stop and stopping it at once. SetActions arms them and
 * resets the counts, TakeStop runs inside the handler, and ClearActions disarms the calls and
 * notices. The watcher runs cancel outside the handler.
 */
#include "common/sys/InterruptSignals.h"

namespace common::interrupt {

namespace {

std::atomic<SignalFn> g_requestStop{nullptr};
std::atomic<void*> g_requestStopContext{nullptr};
std::atomic<SignalFn> g_stopAtOnce{nullptr};
std::atomic<void*> g_stopAtOnceContext{nullptr};
std::atomic<bool> g_bCancelGiven{false};
std::atomic<const char*> g_firstNotice{nullptr};
std::atomic<const char*> g_atOnceNotice{nullptr};

void Call(const std::atomic<SignalFn>& fn, const std::atomic<void*>& context) {
    if (const SignalFn f = fn.load())
        f(context.load());
}

} // namespace

std::atomic<int> g_nInterrupts{0};
std::atomic<bool> g_bStoppedAtOnce{false};
std::atomic<const char*> g_program{""};

void SetActions(const InterruptActions& actions) {
    g_nInterrupts = 0;
    g_bStoppedAtOnce = false;
    g_requestStop = actions.requestStop.fn;
    g_requestStopContext = actions.requestStop.context;
    g_stopAtOnce = actions.stopAtOnce.fn;
    g_stopAtOnceContext = actions.stopAtOnce.context;
    g_bCancelGiven = static_cast<bool>(actions.cancel);
    g_program = actions.program;
    g_firstNotice = actions.firstNotice;
    g_atOnceNotice = actions.atOnceNotice;
}

void ClearActions() {
    g_requestStop = nullptr;
    g_firstNotice = nullptr;
    g_atOnceNotice = nullptr;
    g_stopAtOnce = nullptr;
}

StopAnswer TakeStop(bool atOnce) noexcept {
    Call(g_requestStop, g_requestStopContext);
    // Only a first signal that is a Ctrl-C stops gently: a second Ctrl-C makes the count 2 and
    // falls through, as does any atOnce signal.
    if (++g_nInterrupts == 1 && !atOnce)
        return {g_firstNotice.load(), false, false};
    // exchange lets only the first stop at once give the notice and wake the watcher.
    const bool first = !g_bStoppedAtOnce.exchange(true);
    // The run is stopped every time, not only the first: it also reaches what started since.
    return {first ? g_atOnceNotice.load() : nullptr, true, first && g_bCancelGiven};
}

void StopAtOnce() noexcept {
    Call(g_stopAtOnce, g_stopAtOnceContext);
}

void WatcherBase::RunCancel() {
    bCancelling = true;
    cancel();
    bCancelling = false;
}

bool WatcherBase::End() {
    if (!thread.joinable())
        return true;
    // Joining a thread stuck in cancel could hang the exit, so the thread is detached instead.
    if (bCancelling) {
        thread.detach();
        return false;
    }
    WakeToQuit();
    thread.join();
    return true;
}

} // namespace common::interrupt

namespace common {

bool InterruptStop::Interrupted() const {
    return interrupt::g_nInterrupts > 0;
}

bool InterruptStop::StoppedAtOnce() const {
    return interrupt::g_bStoppedAtOnce;
}

} // namespace common
