#pragma once

#include <atomic>

// While it lives, Ctrl-C (SIGINT) requests a stop of the run: it stores 1 in runState,
// as the wizard's Cancel does. A second Ctrl-C ends the process the usual way, for a
// statement that never returns. One at a time per process.
class InterruptStop {
public:
    explicit InterruptStop(std::atomic<int>& runState);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // A Ctrl-C arrived while this object lived.
    bool Interrupted() const;
};
