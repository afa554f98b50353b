#pragma once

#include <atomic>
#include <functional>
#include <thread>

// While it lives, the first Ctrl-C (SIGINT) requests a stop of the run: it stores 1 in
// runState, as the wizard's Cancel does, and the run stops after the statement in progress.
// A second Ctrl-C, or SIGTERM, stops it at once: onCancel is called on a thread of its own
// that watches for the signals (a signal handler can't call the driver), to cancel the
// statement in progress. A third Ctrl-C ends the process the usual way. One at a time per
// process.
class InterruptStop {
public:
    InterruptStop(std::atomic<int>& runState, std::function<void()> onCancel);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // A Ctrl-C or SIGTERM arrived while this object lived.
    bool Interrupted() const;
    // The run was stopped at once (a second Ctrl-C, SIGTERM).
    bool Cancelled() const;
    // The exit status that tells how: 130 for Ctrl-C, 143 for SIGTERM.
    int ExitStatus() const;

private:
    void Watch();

    std::function<void()> m_onCancel;
    // The watcher is inside onCancel, which may wait on a server that no longer answers.
    std::atomic<bool> m_bCancelling{false};
    int m_pipe[2] = {-1, -1};
    std::thread m_watcher;
};
