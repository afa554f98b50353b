/*
 * Each batch is counted before it is sent, so failed batches count toward the rate too. A failed
 * Execute or Commit is reported with the inner connection's error, and a commit is reported as the
 * statement "COMMIT".
 */
#include "odbcrun/cli/ReportingConnection.h"

namespace odbcrun {

int ReportingConnection::Execute(const std::u16string& statement) {
    m_view.BatchSent();
    const int rc = m_inner.Execute(statement);
    if (rc != 0)
        m_view.BatchFailed(statement, m_inner.LastError());
    return rc;
}

int ReportingConnection::Commit() {
    const int rc = m_inner.Commit();
    if (rc != 0)
        m_view.BatchFailed(u"COMMIT", m_inner.LastError());
    return rc;
}

} // namespace odbcrun
