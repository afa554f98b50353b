/*
 * Runs the entries of a script list in order and shows each one as a row of the view, adding up
 * totals for the summary. ExecuteScripts first marks the entries a resume point already covers.
 * For each other entry it checks validity and file kind, tells the journal of entries it passes
 * over, and hands regular files to RunEntry. RunEntry wraps the steps in JournalSteps, giving it
 * the batch count and offset to resume from. A run stops on a stop request in runState, a journal
 * mismatch or write failure, or a lost connection; entries after the cut get "Not run" or "Already
 * loaded" rows.
 */
#include "odbcrun/core/ExecutionRun.h"

#include "common/core/FileKind.h"
#include "odbcrun/core/ExecuteFile.h"
#include "odbcrun/core/JournalSteps.h"
#include "odbcrun/core/RunSteps.h"
#include "odbcrun/core/TextCodec.h"

#include <algorithm>

namespace odbcrun {

namespace {

std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

bool StopRequested(const std::atomic<int>& runState) {
    // Any value above zero counts as a stop request, the same test the batch splitter makes.
    return runState.load() > 0;
}

// An entry the run resumed from loaded already: not one to try again.
bool LoadedBefore(const ResumePoint& from, int entry) {
    // Entries before the resume entry count as loaded unless m_rerun names them.
    return entry < from.m_nEntry &&
           std::find(from.m_rerun.begin(), from.m_rerun.end(), entry) == from.m_rerun.end();
}

void Missed(BatchJournal* journal, int entry, const std::u16string& text, std::string_view word) {
    if (journal) {
        journal->EntryMissed(entry, text, word);
    }
}

// Runs one entry that exists and gives its row its final text; false when the entry was
// cut short.
bool RunEntry(RunSteps& steps, RunView& view, RunTotals& totals, int row,
              const std::u16string& entry, const std::u16string& path, std::atomic<int>& runState,
              BatchJournal* journal, const ResumePoint& resume) {
    const std::u16string name = DisplayName(entry);
    view.InsertRow(row, name + u"...");
    steps.StartEntry(path);
    // Only the entry the resume point names starts partway; every other entry starts at batch 0
    // and offset 0.
    const bool resumed = row == resume.m_nEntry;
    JournalSteps journalSteps(steps, journal, row, resumed ? resume.m_nBatches : 0,
                              resumed ? resume.m_nOffset : 0);
    std::optional<ScriptContent> content;
    const int result = ExecuteFile(path, journalSteps, runState, &content);
    if (journalSteps.Mismatch()) {
        // Batches after a boundary that moved would be sent twice or never.
        totals.m_bResumeMismatch = true;
        // Changes only a running state, so a stop already requested keeps its own value.
        int running = RUN_STATE_RUNNING;
        runState.compare_exchange_strong(running, RUN_STATE_STOP);
    }
    if (journalSteps.JournalFailed()) {
        // Batches the journal can't hear of would be sent again by a resume.
        totals.m_strJournalFailure = journal->WriteFailure();
        int running = RUN_STATE_RUNNING;
        runState.compare_exchange_strong(running, RUN_STATE_STOP);
    }
    // A cut-short entry's counts are added too.
    totals.m_nDone += steps.Done();
    totals.m_nErrors += steps.Errors();
    const std::u16string done = Decimal(steps.Done());
    const std::u16string errors = Decimal(steps.Errors());
    // A lost connection is checked first, so its row text wins over "stopped".
    if (steps.ConnectionLost()) {
        view.SetRow(row, name + u" (connection lost)", done, errors);
        return false;
    }
    if (journalSteps.Mismatch() || journalSteps.JournalFailed() || result == EXECUTE_FILE_STOPPED) {
        view.SetRow(row, name + u" (stopped)", done, errors);
        return false;
    }
    switch (result) {
    case EXECUTE_FILE_OPEN_FAILED:
        Missed(journal, row, entry, "failed");
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, u"", u"");
        // An unreadable file does not end the run: true lets the loop go on to the next entry.
        return true;
    case EXECUTE_FILE_READ_FAILED:
        // What ran before the read failed still shows in the counts.
        Missed(journal, row, entry, "failed");
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, done, errors);
        return true;
    default:
        view.SetRow(row, name, done, errors);
        if (journal) {
            // content is passed only when ExecuteFile filled it. A write failure read back here
            // makes the return false and cuts the run.
            journal->EntryFinished(row, content ? &*content : nullptr);
            totals.m_strJournalFailure = journal->WriteFailure();
        }
        return totals.m_strJournalFailure.empty();
    }
}

} // namespace

RunTotals ExecuteScripts(Connection& connection, RunView& view, const ScriptList& list,
                         std::atomic<int>& runState, std::atomic<bool>& ignoreErrors,
                         const std::u16string& errorLogPath, BatchJournal* journal,
                         const ResumePoint* resume) {
    RunTotals totals;
    RunSteps steps(connection, view, runState, ignoreErrors, errorLogPath);
    // Any earlier value is overwritten, so only stops requested from here on are seen.
    runState = RUN_STATE_RUNNING;
    view.RunStarted();
    view.DeleteAllRows();

    const int count = static_cast<int>(list.m_arrScripts.size());
    totals.m_nEntries = count;
    const ResumePoint from = resume ? *resume : ResumePoint{};
    int next = 0;
    // The leading run of loaded entries only gets rows; it is not checked on disk.
    for (; next < count && LoadedBefore(from, next); ++next) {
        view.InsertRow(next, u"Already loaded: " + DisplayName(list.m_arrScripts[next]));
        ++totals.m_nAlreadyLoaded;
    }
    // A load taken up again starts at the share it had already loaded.
    if (next > 0)
        view.SetTotalProgress(100 * next / count);
    bool cut = false; // an entry was cut short
    for (; next < count && !StopRequested(runState); ++next) {
        const std::u16string& entry = list.m_arrScripts[next];
        // Catches loaded entries that come after an entry m_rerun sends to run again.
        if (LoadedBefore(from, next)) {
            view.InsertRow(next, u"Already loaded: " + DisplayName(entry));
            ++totals.m_nAlreadyLoaded;
            continue;
        }
        const std::u16string name = DisplayName(entry);
        const std::u16string path = ResolveEntryPath(list, entry);
        const bool invalid = !InvalidEntryReason(entry).empty();
        const common::FileKind kind =
            invalid ? common::FileKind::Missing : common::FileKindAt(NativePath(path));
        if (invalid) {
            ++totals.m_nInvalid;
            Missed(journal, next, entry, "invalid");
            view.InsertRow(next, InvalidEntryText(entry));
        } else if (kind == common::FileKind::Missing) {
            ++totals.m_nNotFound;
            Missed(journal, next, entry, "not-found");
            view.InsertRow(next, u"File not found: '" + name + u"'");
        } else if (kind != common::FileKind::Regular) {
            // A FIFO would block the reader (or the server) for ever, a device never ends.
            ++totals.m_nUnreadable;
            Missed(journal, next, entry, "not-regular");
            view.InsertRow(next, u"Not a regular file: " + name + u" (" +
                                     FromUtf8(common::FileKindName(kind)) + u")");
        } else {
            if (journal) {
                journal->EntryStarted(next, entry, path);
            }
            if (!RunEntry(steps, view, totals, next, entry, path, runState, journal, from)) {
                // next moves past the cut entry so that it keeps its own row, and the not-run
                // count and rows below start after it.
                ++next;
                cut = true;
                break;
            }
        }
        // After entry index 2 of 8, for example, this shows 100 * 3 / 8 = 37.
        view.SetTotalProgress(100 * (next + 1) / count);
    }

    // A stop that comes after the last entry has finished stops nothing.
    totals.m_nNotRun = 0;
    // Counts the entries from next on that are not already loaded; it stays zero when the loop
    // reached the end.
    for (int i = next; i < count; ++i) {
        totals.m_nNotRun += LoadedBefore(from, i) ? 0 : 1;
    }
    totals.m_nLogged = steps.Log().Logged();
    totals.m_nNotLogged = steps.Log().NotLogged();
    totals.m_strLogProblem = steps.Log().Problem();
    // A lost connection is recorded over a stop, even when entries were left unrun.
    if (steps.ConnectionLost()) {
        totals.m_end = RUN_END_CONNECTION_LOST;
        totals.m_strLostError = steps.LostError();
    } else if (cut || totals.m_nNotRun > 0) {
        totals.m_end = RUN_END_STOPPED_BY_USER;
    }
    // Gives every entry the loop never reached a row, counting loaded ones into the totals.
    for (int i = next; i < count; ++i) {
        const bool loaded = LoadedBefore(from, i);
        totals.m_nAlreadyLoaded += loaded ? 1 : 0;
        view.InsertRow(i, (loaded ? u"Already loaded: " : u"Not run: ") +
                              DisplayName(list.m_arrScripts[i]));
    }
    // A stopped run keeps the share it reached instead of 100.
    if (!totals.Stopped())
        view.SetTotalProgress(100);
    view.RunFinished();
    // Idle is stored only after RunFinished.
    runState = RUN_STATE_IDLE;
    return totals;
}

} // namespace odbcrun
