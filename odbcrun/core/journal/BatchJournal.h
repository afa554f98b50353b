#pragma once

#include "odbcrun/core/script/ScriptContent.h"

#include <cstdint>
#include <map>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace odbcrun {

// What a run tells its journal. The run calls it from its own thread and, while data
// entries load at the same time, from each connection's thread, one call at a time; an
// entry's calls come in their order.
class BatchJournal {
public:
    virtual ~BatchJournal() = default;

    // Entry number `entry` (counted from 0) of the list, at its resolved path, starts.
    virtual void EntryStarted(int entry, const std::u16string& entryText,
                              const std::u16string& path) = 0;
    // Batch `batch` (counted from 1) of the entry, which ends at offset, is about to be
    // sent in a transaction of its own: the statement returned goes with it, so that its
    // record commits or rolls back with the batch's work. Empty: no record on the server.
    virtual std::u16string BatchRecord(int entry, uint64_t batch, uint64_t offset) {
        (void)entry, (void)batch, (void)offset;
        return {};
    }
    // The batch was committed; it ended at offset in the script's text.
    virtual void BatchCommitted(int entry, uint64_t batch, uint64_t offset) = 0;
    // The batch's commit was sent and never answered: it may or may not be committed.
    virtual void BatchInDoubt(int entry, uint64_t batch, uint64_t offset) {
        (void)entry, (void)batch, (void)offset;
    }
    // The entry ran to its end; content is what the script held (null for a data file).
    virtual void EntryFinished(int entry, const ScriptContent* content) = 0;
    // The entry did not load: word says why ("not-found", "not-regular", "invalid",
    // "failed" for a script that could not be opened or read to its end).
    virtual void EntryMissed(int entry, const std::u16string& entryText, std::string_view word) {
        (void)entry, (void)entryText, (void)word;
    }
    // Why a record could not be written (the system's words); empty while every one was.
    // A run stops after the batch in flight once one could not.
    virtual std::string WriteFailure() const { return {}; }
};

// Where a resumed run starts: the entries before m_nEntry are already loaded, and of entry
// m_nEntry the first m_nBatches batches, whose last ended at m_nOffset.
// m_rerun: entries before m_nEntry that did not load, which run again in their turn.
struct ResumePoint {
    int m_nEntry = 0;
    uint64_t m_nBatches = 0;
    uint64_t m_nOffset = 0;
    std::vector<int> m_rerun;
    // Entries after m_nEntry that loaded at the same time as it: those that loaded whole,
    // and those of which the first batches are committed (their count, and where the last
    // ended).
    std::set<int> m_loadedAhead;
    std::map<int, std::pair<uint64_t, uint64_t>> m_startedAhead;
};

} // namespace odbcrun
