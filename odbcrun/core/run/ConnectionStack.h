#pragma once

#include "odbcrun/core/fast/MergingConnection.h"
#include "odbcrun/core/run/CancellableConnection.h"
#include "odbcrun/core/run/StopOnErrorConnection.h"
#include "odbcrun/core/server/Connection.h"

#include <atomic>
#include <memory>

namespace odbcrun {

// The layers a run puts over each of its connections.
struct ConnectionLayers {
    // Single-row INSERTs go merged (MergingConnection).
    bool m_bMergeInserts = false;
    // The first failure stops the run (StopOnErrorConnection).
    bool m_bStopOnError = false;
    // Cancels the driver's statement in progress; the connection can be cancelled only
    // when it is given (CancellableConnection).
    CancellableConnection::DriverCancel m_cancel;
};

// One connection of a run with the layers it asks for, from the driver up: cancellable,
// merging, stop-on-error. The merging sits below the stop, so that a merged try that fails
// and is sent again as written stops the run only as the batch's own failure (the run tells
// the view of a batch's answer above all layers). The batch mode and the wizard build every
// connection of a run so.
class ConnectionStack {
public:
    ConnectionStack(Connection& driver, const ConnectionLayers& layers, std::atomic<int>& runState);
    ConnectionStack(const ConnectionStack&) = delete;
    ConnectionStack& operator=(const ConnectionStack&) = delete;

    // The connection the run sends through.
    Connection& Top() { return *m_pTop; }
    // The cancellable layer; null when no cancel was given.
    CancellableConnection* Cancellable() { return m_cancellable.get(); }
    // A failure on this connection stopped the run.
    bool StoppedByError() const { return m_stopOnError && m_stopOnError->Stopped(); }

private:
    std::unique_ptr<CancellableConnection> m_cancellable;
    std::unique_ptr<MergingConnection> m_merging;
    std::unique_ptr<StopOnErrorConnection> m_stopOnError;
    Connection* m_pTop;
};

} // namespace odbcrun
