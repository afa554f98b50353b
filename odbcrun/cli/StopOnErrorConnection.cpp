#include "odbcrun/cli/StopOnErrorConnection.h"

#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/RunSteps.h"

int StopOnErrorConnection::Execute(const std::u16string& statement) {
    const int rc = m_connection.Execute(statement);
    if (rc != 0) {
        m_runState = RUN_STATE_STOP;
    }
    return rc;
}

int StopOnErrorConnection::Commit() {
    const int rc = m_connection.Commit();
    if (!IsCommitted(rc)) {
        m_runState = RUN_STATE_STOP;
    }
    return rc;
}
