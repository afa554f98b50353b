#pragma once

#include "odbcrun/core/fast/InsertMerge.h"
#include "odbcrun/core/server/PassThroughConnection.h"

#include <atomic>
#include <cstddef>
#include <string>

namespace odbcrun {

// Passes everything on to another connection, but sends a batch whose single-row INSERTs
// merge (MergeInserts) as merged INSERTs first, with the batch's record as it came. If the merged
// batch fails, its transaction is rolled back and the batch is sent again exactly as written, so
// that the caller sees the original batch's own answer: its error, its count, its log record. A
// batch is merged only when it opens a transaction of its own with autocommit off, since only then
// does a rollback take back everything the merged try did (the record that goes with a batch
// included) and nothing before it; a statement after a failure in the same transaction (a corrected
// rerun) goes as written.
//
// A merged try that finds the connection gone, or that a stop (runState above 0) cut short,
// is not sent again: the caller gets its failure, as it would the batch's own.
class MergingConnection : public PassThroughConnection {
public:
    MergingConnection(Connection& inner, const std::atomic<int>& runState,
                      size_t maxRows = kMergedRowsMax)
        : PassThroughConnection(inner), m_runState(runState), m_nMaxRows(maxRows) {}

    int Execute(const Batch& batch) override;
    int Commit() override;
    int Rollback() override;
    int EnableAutoCommit() override;
    int DisableAutoCommit() override;

private:
    const std::atomic<int>& m_runState;
    size_t m_nMaxRows;
    bool m_bAutoCommitOff = false; // known to be off: a rollback takes back what was sent
    bool m_bFresh = false;         // nothing was sent since the transaction began
    Batch m_merged;                // kept, so its buffers serve every batch
};

} // namespace odbcrun
