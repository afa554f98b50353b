#pragma once

#include "odbcrun/core/server/PassThroughConnection.h"

#include <atomic>

namespace odbcrun {

// Passes everything on to another connection and requests a stop of the run (stores 1 in
// runState) as soon as a statement or a commit fails.
class StopOnErrorConnection : public PassThroughConnection {
public:
    StopOnErrorConnection(Connection& connection, std::atomic<int>& runState)
        : PassThroughConnection(connection), m_runState(runState) {}

    int Execute(const Batch& batch) override;
    int Commit() override;
    // A failure has stopped the run.
    bool Stopped() const { return m_bStopped; }

private:
    void Stop();

    std::atomic<int>& m_runState;
    bool m_bStopped = false;
};

} // namespace odbcrun
