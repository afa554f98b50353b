/*
 * Runs a single list entry and handles the bookkeeping around it. ResumePoint answers whether an
 * entry loaded already and where a started entry goes on. RunEntry runs the entry's script through
 * JournalSteps over the shared RunSteps, so batches already committed are skipped and the others
 * are journalled. Entries that can't run get their row and journal record here, and each part's
 * totals are merged into the run's.
 */
#include "odbcrun/core/run/EntryRun.h"

#include "common/core/FileKind.h"
#include "odbcrun/core/run/JournalSteps.h"
#include "odbcrun/core/script/ExecuteFile.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <optional>

namespace odbcrun {

namespace {

// to_string gives only ASCII digits and '-', so each char widens directly to char16_t, e.g. -12
// becomes u"-12".
std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

void Missed(BatchJournal* journal, int entry, const std::u16string& text, std::string_view word) {
    if (journal) {
        journal->EntryMissed(entry, text, word);
    }
}

// Asks the run to stop after the batches in flight, unless a stop is under way already.
void StopRun(std::atomic<int>& runState) {
    // Only RUN_STATE_RUNNING is replaced; a state that is already RUN_STATE_STOP (or anything
    // else) stays as it is.
    int running = RUN_STATE_RUNNING;
    runState.compare_exchange_strong(running, RUN_STATE_STOP);
}

} // namespace

// An entry before the resume entry counts as loaded unless m_rerun lists it; m_loadedAhead makes
// any row count. With m_nEntry 5 and m_rerun {2}, row 2 runs again, row 3 is loaded, and row 7 is
// loaded only if m_loadedAhead holds it.
bool LoadedBefore(const ResumePoint& from, int entry) {
    return (entry < from.m_nEntry &&
            std::find(from.m_rerun.begin(), from.m_rerun.end(), entry) == from.m_rerun.end()) ||
           from.m_loadedAhead.count(entry) > 0;
}

EntryToRun ToRun(const ResumePoint& from, int row, const std::u16string& entry,
                 const std::u16string& path) {
    EntryToRun run{row, entry, path};
    // The stopped entry gets the journal's batch count and end offset, which JournalSteps skips
    // and checks against.
    if (row == from.m_nEntry) {
        run.m_nBatches = from.m_nBatches;
        run.m_nOffset = from.m_nOffset;
        return run;
    }
    // An entry that loaded beside the one the run stopped in goes on where it stopped.
    const auto ahead = from.m_startedAhead.find(row);
    // m_startedAhead maps a row to (batches, offset); rows absent from it keep 0 and 0 and start
    // from the beginning.
    if (ahead != from.m_startedAhead.end()) {
        run.m_nBatches = ahead->second.first;
        run.m_nOffset = ahead->second.second;
    }
    return run;
}

bool RunEntry(RunSteps& steps, RunView& view, std::atomic<int>& runState, BatchJournal* journal,
              const EntryToRun& entry, RunTotals& totals, EntryToRun* deferred) {
    const int row = entry.m_nRow;
    const std::u16string name = DisplayName(entry.m_strEntry);
    steps.StartEntry(row, entry.m_strPath);
    JournalSteps journalSteps(steps, journal, row, entry.m_nBatches, entry.m_nOffset);
    std::optional<ScriptContent> content;
    const int result = ExecuteFile(entry.m_strPath, journalSteps, runState, &content);
    if (journalSteps.Mismatch()) {
        // Batches after a boundary that moved would be sent twice or never.
        totals.m_bResumeMismatch = true;
        StopRun(runState);
    }
    if (journalSteps.JournalFailed()) {
        // Batches the journal can't hear of would be sent again by a resume.
        totals.m_strJournalFailure = journal->WriteFailure();
        StopRun(runState);
    }
    totals.m_nDone += steps.Done();
    totals.m_nErrors += steps.Errors();
    // The row shows the whole entry, including counts from an earlier part that ended in a
    // deferral, while totals get only this part's counts, since the earlier part's were added
    // then. With m_nDone 40 and 10 more now, the row shows 50 and totals grow by 10.
    const int doneSoFar = entry.m_nDone + steps.Done();
    const int errorsSoFar = entry.m_nErrors + steps.Errors();
    const std::u16string done = Decimal(doneSoFar);
    const std::u16string errors = Decimal(errorsSoFar);
    // This is checked before the stop case, so a lost connection is shown as such even when a stop
    // was also requested.
    if (steps.ConnectionLost()) {
        view.SetRow(row, name + u" (connection lost)", done, errors);
        return false;
    }
    if (journalSteps.Mismatch() || journalSteps.JournalFailed() || result == EXECUTE_FILE_STOPPED) {
        view.SetRow(row, name + u" (stopped)", done, errors);
        return false;
    }
    // The row is left as it is. The copy starts again after the last batch before the rolled-back
    // one, and it keeps the counts so far. Returning true lets the run go on.
    if (deferred && journalSteps.Deferred()) {
        *deferred = entry;
        deferred->m_nBatches = journalSteps.DeferredAfter();
        deferred->m_nOffset = journalSteps.DeferredOffset();
        deferred->m_nDone = doneSoFar;
        deferred->m_nErrors = errorsSoFar;
        return true;
    }
    switch (result) {
    case EXECUTE_FILE_OPEN_FAILED:
        Missed(journal, row, entry.m_strEntry, "failed");
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, u"", u"");
        return true;
    case EXECUTE_FILE_READ_FAILED:
        // What ran before the read failed still shows in the counts.
        Missed(journal, row, entry.m_strEntry, "failed");
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, done, errors);
        return true;
    default:
        view.SetRow(row, name, done, errors);
        // When the finish record fails to write, false is returned and the run stops.
        if (journal) {
            journal->EntryFinished(row, content ? &*content : nullptr);
            totals.m_strJournalFailure = journal->WriteFailure();
        }
        return totals.m_strJournalFailure.empty();
    }
}

void ShowStopped(RunView& view, const EntryToRun& entry) {
    view.SetRow(entry.m_nRow, DisplayName(entry.m_strEntry) + u" (stopped)", Decimal(entry.m_nDone),
                Decimal(entry.m_nErrors));
}

bool NotRunnable(RunView& view, RunTotals& totals, BatchJournal* journal, int row,
                 const std::u16string& entry, const std::u16string& path) {
    const std::u16string name = DisplayName(entry);
    // An invalid entry is never looked up on disk; Missing only keeps FileKindAt from being
    // called.
    const bool invalid = !InvalidEntryReason(entry).empty();
    const common::FileKind kind =
        invalid ? common::FileKind::Missing : common::FileKindAt(NativePath(path));
    if (invalid) {
        ++totals.m_nInvalid;
        Missed(journal, row, entry, "invalid");
        view.InsertRow(row, InvalidEntryText(entry));
    } else if (kind == common::FileKind::Missing) {
        ++totals.m_nNotFound;
        Missed(journal, row, entry, "not-found");
        view.InsertRow(row, u"File not found: '" + name + u"'");
    } else if (kind != common::FileKind::Regular) {
        // A FIFO would block the reader (or the server) for ever, a device never ends.
        ++totals.m_nUnreadable;
        Missed(journal, row, entry, "not-regular");
        view.InsertRow(row, u"Not a regular file: " + name + u" (" +
                                FromUtf8(common::FileKindName(kind)) + u")");
    } else {
        return false;
    }
    return true;
}

// Counts are summed, a resume mismatch in any part carries over, and only the first journal
// failure is kept. m_nEntries and the end fields are not touched.
void Add(RunTotals& totals, const RunTotals& part) {
    totals.m_nDone += part.m_nDone;
    totals.m_nErrors += part.m_nErrors;
    totals.m_nNotFound += part.m_nNotFound;
    totals.m_nUnreadable += part.m_nUnreadable;
    totals.m_nInvalid += part.m_nInvalid;
    totals.m_nAlreadyLoaded += part.m_nAlreadyLoaded;
    totals.m_bResumeMismatch = totals.m_bResumeMismatch || part.m_bResumeMismatch;
    if (totals.m_strJournalFailure.empty()) {
        totals.m_strJournalFailure = part.m_strJournalFailure;
    }
}

} // namespace odbcrun
