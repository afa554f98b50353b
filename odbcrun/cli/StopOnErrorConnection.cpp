#include "odbcrun/cli/StopOnErrorConnection.h"

#include "odbcrun/core/run/ExecutionRun.h"

namespace odbcrun {

void StopOnErrorConnection::Stop() {
    m_bStopped = true;
    // A stop already under way (Ctrl-C, a lost connection) keeps its own reason.
    int running = RUN_STATE_RUNNING;
    m_runState.compare_exchange_strong(running, RUN_STATE_STOP);
}

int StopOnErrorConnection::Execute(const std::u16string& statement) {
    const int rc = m_connection.Execute(statement);
    if (rc != 0) {
        Stop();
    }
    return rc;
}

int StopOnErrorConnection::Commit() {
    const int rc = m_connection.Commit();
    if (rc != 0) {
        Stop();
    }
    return rc;
}

} // namespace odbcrun
