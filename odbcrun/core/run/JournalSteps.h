#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/run/RunSteps.h"

#include <cstdint>

namespace odbcrun {

// Stands between a script's batches and the run: counts the batches, drops the ones a
// resumed run has committed already (they are read but never sent), and tells the journal
// of every batch that is committed.
class JournalSteps : public ScriptSteps {
public:
    // skip: the batches to drop, the last of which ended at skipOffset; journal may be null.
    JournalSteps(RunSteps& steps, BatchJournal* journal, int entry, uint64_t skip,
                 uint64_t skipOffset);

    // The text no longer splits as it did when journalled: the last batch to drop ended
    // elsewhere, or the script ended before it.
    bool Mismatch() const { return m_bMismatch; }
    // A record could not be written: nothing more is sent.
    bool JournalFailed() const { return m_bJournalFailed; }
    // A batch was taken back to be sent again alone (RunSteps::Deferred): nothing after it
    // is sent. The batches before it, and where the last of them ended.
    bool Deferred() const { return m_bDeferred; }
    uint64_t DeferredAfter() const { return m_nDeferredAfter; }
    uint64_t DeferredOffset() const { return m_nDeferredOffset; }

    void Begin() override { m_steps.Begin(); }
    void Execute(std::u16string& statement, const std::u16string* scriptPath) override;
    void EndsAt(uint64_t offset) override { m_offset = offset; }
    void Commit() override;
    void Progress(int percent) override { m_steps.Progress(percent); }
    void End() override;

private:
    RunSteps& m_steps;
    BatchJournal* m_journal;
    int m_entry;
    uint64_t m_skip;
    uint64_t m_skipOffset;
    uint64_t m_batch = 0; // batches ended so far
    uint64_t m_offset = 0;
    uint64_t m_ended = 0; // where the batch before the one being sent ended
    bool m_bDeferred = false;
    uint64_t m_nDeferredAfter = 0;
    uint64_t m_nDeferredOffset = 0;
    bool m_bMismatch = false;
    bool m_bJournalFailed = false;
    bool m_bStarted = false; // the journal heard of the batch being sent
};

} // namespace odbcrun
