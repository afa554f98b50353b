/*
 * Wraps another connection and tells the report of each batch before it is sent, and of each
 * failed execute or commit, with the inner connection's error.
 */
#include "odbcrun/core/run/ReportingConnection.h"

namespace odbcrun {

int ReportingConnection::Execute(const Batch& batch) {
    m_report.BatchSent();
    const int rc = m_inner.Execute(batch);
    if (rc != 0)
        m_report.BatchFailed(batch.m_strText, m_inner.LastError());
    return rc;
}

int ReportingConnection::Commit() {
    const int rc = m_inner.Commit();
    if (rc != 0)
        m_report.BatchFailed(u"COMMIT", m_inner.LastError());
    return rc;
}

} // namespace odbcrun
