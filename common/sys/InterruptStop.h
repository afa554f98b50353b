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
    // SIGHUP (the terminal went away) is taken like SIGTERM, unless it was ignored when the
    // object was made (nohup): without this, it ends the process.
    bool bHangUp = false;
};

// While it lives, Ctrl-C and SIGTERM run the program's actions instead of ending the
// process; the previous handling of both comes back when it goes. One at a time per process.
class InterruptStop {
public:
    explicit InterruptStop(InterruptActions actions);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // A Ctrl-C or SIGTERM arrived while this object lived.
    bool Interrupted() const;
    // The run was told to stop at once (a second Ctrl-C, SIGTERM).
    bool StoppedAtOnce() const;
    // The exit status that tells how: 130 for Ctrl-C, 143 for SIGTERM, 129 for SIGHUP.
    int ExitStatus() const;

private:
    // The watcher and what it reads; platform-specific.
    struct Watcher;
    std::unique_ptr<Watcher> m_watcher;
};

} // namespace common
