#pragma once

#include <atomic>

// While it lives, Ctrl-C (SIGINT) requests a stop as the wizard's Cancel does: it sets the
// stop flag, so the script in progress runs to its end and the next one doesn't start.
// The previous handling of the signal comes back when it goes. One at a time.
class InterruptStop {
public:
    explicit InterruptStop(std::atomic<bool>& bStopRun);
    ~InterruptStop();
    InterruptStop(const InterruptStop&) = delete;
    InterruptStop& operator=(const InterruptStop&) = delete;

    // Whether Ctrl-C came since it was made.
    bool Interrupted() const;
};
