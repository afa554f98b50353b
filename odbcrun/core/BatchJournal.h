#pragma once

#include <cstdint>
#include <string>

namespace odbcrun {

// What a run tells its journal. The run calls it on its worker thread, in order.
class BatchJournal {
public:
    virtual ~BatchJournal() = default;

    // Entry number `entry` (counted from 0) of the list, at its resolved path, starts.
    virtual void EntryStarted(int entry, const std::u16string& entryText,
                              const std::u16string& path) = 0;
    // Batch `batch` (counted from 1) of the entry, which ends at offset, is about to be
    // sent in a transaction of its own: a record made now commits or rolls back with it.
    virtual void BatchStarting(int entry, uint64_t batch, uint64_t offset) = 0;
    // The batch was committed; it ended at offset in the script's text.
    virtual void BatchCommitted(int entry, uint64_t batch, uint64_t offset) = 0;
    // The entry ran to its end.
    virtual void EntryFinished(int entry) = 0;
};

// Where a resumed run starts: the entries before m_nEntry are already loaded, and of entry
// m_nEntry the first m_nBatches batches, whose last ended at m_nOffset.
struct ResumePoint {
    int m_nEntry = 0;
    uint64_t m_nBatches = 0;
    uint64_t m_nOffset = 0;
};

} // namespace odbcrun
