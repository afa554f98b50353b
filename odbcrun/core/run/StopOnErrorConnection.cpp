#include "odbcrun/core/run/StopOnErrorConnection.h"

#include "odbcrun/core/run/RunState.h"

namespace odbcrun {

void StopOnErrorConnection::Stop() {
    m_bStopped = true;
    // A stop already under way (Ctrl-C, a lost connection) keeps its own reason.
    int running = RUN_STATE_RUNNING;
    m_runState.compare_exchange_strong(running, RUN_STATE_STOP);
}

int StopOnErrorConnection::Execute(const Batch& batch) {
    const int rc = m_inner.Execute(batch);
    if (rc != 0) {
        Stop();
    }
    return rc;
}

int StopOnErrorConnection::Commit() {
    const int rc = m_inner.Commit();
    if (rc != 0) {
        Stop();
    }
    return rc;
}

} // namespace odbcrun
