#pragma once

#include "common/sys/InterruptStop.h"

#include <atomic>
#include <functional>
#include <thread>

// What InterruptStop's platform twins share: the program's actions as the handler reads
// them, what it has seen so far, and the watcher's bookkeeping.
namespace common::interrupt {

using SignalFn = void (*)(void*);

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<SignalFn>::is_always_lock_free &&
                  std::atomic<void*>::is_always_lock_free,
              "the handler may only touch lock-free atomics");

extern std::atomic<int> g_nInterrupts;
extern std::atomic<bool> g_bStoppedAtOnce;
extern std::atomic<const char*> g_program;

// Takes the actions for the handler to read, with nothing seen yet.
void SetActions(const InterruptActions& actions);
// The handler calls nothing and tells nothing any more.
void ClearActions();

// What the handler does about one stop, decided by what came before.
struct StopAnswer {
    // What to tell the user, if anything.
    const char* notice = nullptr;
    // The run stops at once: the handler calls StopAtOnce once it has told the user.
    bool bAtOnce = false;
    // The first stop at once of a program with a cancel: the watcher is woken.
    bool bWakeWatcher = false;
};
// Inside the handler, on every stop: asks the run to stop at its next step, and counts.
// atOnce for a stop that is at once from the first (a signal other than Ctrl-C).
StopAnswer TakeStop(bool atOnce) noexcept;
void StopAtOnce() noexcept;

// The thread that runs the program's cancel when woken; the platform wakes it.
struct WatcherBase {
    virtual ~WatcherBase() = default;
    std::function<void()> cancel;
    // The watcher is inside cancel, which may wait on a server that no longer answers.
    std::atomic<bool> bCancelling{false};
    std::thread thread;

    void RunCancel();
    // Ends the thread. One still inside cancel is left to it instead, and false says that
    // the watcher, which it reads, must live for the rest of the process.
    bool End();

private:
    // Wakes the thread to end.
    virtual void WakeToQuit() = 0;
};

} // namespace common::interrupt
