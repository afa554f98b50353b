#pragma once

#include <functional>
#include <memory>

namespace common {

// A call a signal handler may make: it may only store to lock-free atomics and make
// async-signal-safe calls such as kill(). A plain function and its argument, since a handler
// can't go through std::function.
struct SignalSafeCall {
    void (*fn)(void* context) = nullptr;
    void* context = nullptr;
};

// What a program does about Ctrl-C (SIGINT) and SIGTERM during a batch run.
struct InterruptActions {
    // On every Ctrl-C and SIGTERM, inside the handler: ask the run to stop at its next step.
    SignalSafeCall requestStop;
    // On the second Ctrl-C or the first SIGTERM, inside the handler: stop at once.
    SignalSafeCall stopAtOnce;
    // At that same moment, once, on a thread that watches for the signals: what a handler
    // can't do, such as cancelling a statement inside a driver. With it, the Ctrl-C after
    // that ends the process the usual way, should even the cancel hang.
    std::function<void()> cancel;
    // The program's name, for the notices below.
    const char* program = "";
    // Written to standard error from inside the handler, so a signal is answered at once:
    // "PROGRAM: Ctrl-C: " and firstNotice on the first Ctrl-C (what happens now and what a
    // second one does); "PROGRAM: SIGNAL: " and atOnceNotice when the run stops at once.
    const char* firstNotice = nullptr;
    const char* atOnceNotice = nullptr;
    // SIGHUP (the terminal went away) too, handled as SIGTERM is, unless it was ignored when
    // the object was made (nohup).
    bool bHangUp = false;
};

// While it lives, Ctrl-C and SIGTERM (and SIGHUP when asked) run the program's actions
// instead of ending the process; the previous handling of each comes back when it goes. One
// at a time per process.
class InterruptStop {
public:
    explicit InterruptStop(InterruptActions actions);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // A Ctrl-C or SIGTERM arrived while this object lived.
    bool Interrupted() const;
    // The run was told to stop at once (a second Ctrl-C, SIGTERM, SIGHUP when asked).
    bool StoppedAtOnce() const;
    // The exit status that tells how: 130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP.
    int ExitStatus() const;
    // The last signal as a user names it: "Ctrl-C", "SIGTERM" or "SIGHUP".
    const char* SignalName() const;

private:
    // The watcher and what it reads; platform-specific.
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace common
