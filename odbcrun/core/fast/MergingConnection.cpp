#include "odbcrun/core/fast/MergingConnection.h"

#include "odbcrun/core/sql/OpensBatch.h"

namespace odbcrun {

int MergingConnection::Execute(const Batch& batch) {
    const bool fresh = m_bAutoCommitOff && m_bFresh;
    m_bFresh = false;
    // A procedure's or trigger's body is its text, not statements to rewrite.
    if (!fresh || MustOpenBatch(batch.m_strText) ||
        !MergeInserts(batch.m_strText, m_merged.m_strText, m_nMaxRows)) {
        return m_inner.Execute(batch);
    }
    m_merged.m_strRecord = batch.m_strRecord;
    const int merged = m_inner.Execute(m_merged);
    if (merged == 0) {
        return 0;
    }
    if (m_inner.LostConnection()) {
        return merged;
    }
    // What the merged try did, in part, goes; so does its record, which the batch sent again
    // carries anew.
    const int rolledBack = m_inner.Rollback();
    if (rolledBack != 0 || m_runState.load() > 0) {
        return rolledBack != 0 ? rolledBack : merged;
    }
    return m_inner.Execute(batch);
}

int MergingConnection::Commit() {
    const int rc = m_inner.Commit();
    m_bFresh = rc == 0;
    return rc;
}

int MergingConnection::Rollback() {
    const int rc = m_inner.Rollback();
    m_bFresh = rc == 0;
    return rc;
}

int MergingConnection::EnableAutoCommit() {
    m_bAutoCommitOff = false;
    return m_inner.EnableAutoCommit();
}

int MergingConnection::DisableAutoCommit() {
    const int rc = m_inner.DisableAutoCommit();
    m_bAutoCommitOff = rc == 0;
    m_bFresh = m_bAutoCommitOff;
    return rc;
}

} // namespace odbcrun
