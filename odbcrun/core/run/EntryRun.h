#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/run/RunState.h"
#include "odbcrun/core/run/RunSteps.h"
#include "odbcrun/core/run/RunView.h"

#include <atomic>
#include <cstdint>
#include <string>

namespace odbcrun {

// An entry the run resumed from loaded already: not one to try again.
bool LoadedBefore(const ResumePoint& from, int entry);

// An entry to run: its row (its number in the list), its text and resolved path, the
// batches a resumed or retried entry has committed already (the last of which ended at
// m_nOffset), and its counts before this part of it.
struct EntryToRun {
    int m_nRow = -1;
    std::u16string m_strEntry;
    std::u16string m_strPath;
    uint64_t m_nBatches = 0;
    uint64_t m_nOffset = 0;
    int m_nDone = 0;
    int m_nErrors = 0;
};

// The entry at row of the list, to run from where a resume left it.
EntryToRun ToRun(const ResumePoint& from, int row, const std::u16string& entry,
                 const std::u16string& path);

// Runs an entry that exists, whose row shows it running, over steps, adds its counts to
// totals and gives the row its final text; false when the entry was cut short, which
// stops the run. deferred, when given, gets the entry (its row left as it is) when a batch
// was taken back to send again alone.
bool RunEntry(RunSteps& steps, RunView& view, std::atomic<int>& runState, BatchJournal* journal,
              const EntryToRun& entry, RunTotals& totals, EntryToRun* deferred = nullptr);

// An entry with a batch to send again alone that a stop left before its turn: "<entry>
// (stopped)" with its counts so far.
void ShowStopped(RunView& view, const EntryToRun& entry);

// An entry that can't run gets its row and its journal record, counted in totals; false for
// one that can.
bool NotRunnable(RunView& view, RunTotals& totals, BatchJournal* journal, int row,
                 const std::u16string& entry, const std::u16string& path);

// What a part of the run found, added to the run's totals.
void Add(RunTotals& totals, const RunTotals& part);

} // namespace odbcrun
