#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/script/NativePath.h"

#include "common/core/FileKind.h"
#include "odbcrun/core/fast/DataEntry.h"
#include "odbcrun/core/run/JournalSteps.h"
#include "odbcrun/core/run/RunSteps.h"
#include "odbcrun/core/run/SerializedJournal.h"
#include "odbcrun/core/run/SerializedView.h"
#include "odbcrun/core/script/ExecuteFile.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <optional>
#include <thread>

namespace odbcrun {

namespace {

std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

bool StopRequested(const std::atomic<int>& runState) {
    return runState.load() > 0;
}

// An entry the run resumed from loaded already: not one to try again.
bool LoadedBefore(const ResumePoint& from, int entry) {
    return (entry < from.m_nEntry &&
            std::find(from.m_rerun.begin(), from.m_rerun.end(), entry) == from.m_rerun.end()) ||
           from.m_loadedAhead.count(entry) > 0;
}

void Missed(BatchJournal* journal, int entry, const std::u16string& text, std::string_view word) {
    if (journal) {
        journal->EntryMissed(entry, text, word);
    }
}

// Where an entry starts: the batches a resumed or retried entry has committed already, the
// last of which ended at m_nOffset.
struct EntryStart {
    uint64_t m_nBatches = 0;
    uint64_t m_nOffset = 0;
};

EntryStart StartOf(const ResumePoint& resume, int entry) {
    if (entry == resume.m_nEntry) {
        return {resume.m_nBatches, resume.m_nOffset};
    }
    // An entry that loaded beside the one the run stopped in goes on where it stopped.
    const auto ahead = resume.m_startedAhead.find(entry);
    return ahead != resume.m_startedAhead.end()
               ? EntryStart{ahead->second.first, ahead->second.second}
               : EntryStart{};
}

// An entry that stopped before a batch to send again alone, and its counts so far.
struct DeferredEntry {
    int m_nEntry = -1;
    std::u16string m_strEntry;
    std::u16string m_strPath;
    EntryStart m_from;
    int m_nDone = 0;
    int m_nErrors = 0;
};

// Runs one entry that exists, whose row shows it running, and gives the row its final
// text; false when the entry was cut short. done and errors: its counts before this part of
// it. deferred, when given, gets the entry when a batch was taken back to send again alone;
// its row stays as it is then.
bool RunEntry(RunSteps& steps, RunView& view, RunTotals& totals, int row,
              const std::u16string& entry, const std::u16string& path, std::atomic<int>& runState,
              BatchJournal* journal, EntryStart from, int doneBefore = 0, int errorsBefore = 0,
              DeferredEntry* deferred = nullptr) {
    const std::u16string name = DisplayName(entry);
    view.EntryRunsHere(row);
    steps.StartEntry(path);
    JournalSteps journalSteps(steps, journal, row, from.m_nBatches, from.m_nOffset);
    std::optional<ScriptContent> content;
    const int result = ExecuteFile(path, journalSteps, runState, &content);
    if (journalSteps.Mismatch()) {
        // Batches after a boundary that moved would be sent twice or never.
        totals.m_bResumeMismatch = true;
        int running = RUN_STATE_RUNNING;
        runState.compare_exchange_strong(running, RUN_STATE_STOP);
    }
    if (journalSteps.JournalFailed()) {
        // Batches the journal can't hear of would be sent again by a resume.
        totals.m_strJournalFailure = journal->WriteFailure();
        int running = RUN_STATE_RUNNING;
        runState.compare_exchange_strong(running, RUN_STATE_STOP);
    }
    totals.m_nDone += steps.Done();
    totals.m_nErrors += steps.Errors();
    const std::u16string done = Decimal(doneBefore + steps.Done());
    const std::u16string errors = Decimal(errorsBefore + steps.Errors());
    if (steps.ConnectionLost()) {
        view.SetRow(row, name + u" (connection lost)", done, errors);
        return false;
    }
    if (journalSteps.Mismatch() || journalSteps.JournalFailed() || result == EXECUTE_FILE_STOPPED) {
        view.SetRow(row, name + u" (stopped)", done, errors);
        return false;
    }
    if (deferred && journalSteps.Deferred()) {
        *deferred = DeferredEntry{row,
                                  entry,
                                  path,
                                  {journalSteps.DeferredAfter(), journalSteps.DeferredOffset()},
                                  doneBefore + steps.Done(),
                                  errorsBefore + steps.Errors()};
        return true;
    }
    switch (result) {
    case EXECUTE_FILE_OPEN_FAILED:
        Missed(journal, row, entry, "failed");
        ++totals.m_nUnreadable;
        view.SetRow(row, u"Could not open: " + name, u"", u"");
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
            journal->EntryFinished(row, content ? &*content : nullptr);
            totals.m_strJournalFailure = journal->WriteFailure();
        }
        return totals.m_strJournalFailure.empty();
    }
}

// An entry that can't run gets its row and its journal record; false for one that can.
bool NotRunnable(RunView& view, RunTotals& totals, BatchJournal* journal, int row,
                 const std::u16string& entry, const std::u16string& path) {
    const std::u16string name = DisplayName(entry);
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

// What a part of the run found, added to the run's totals.
void Add(RunTotals& totals, const RunTotals& part) {
    totals.m_nDone += part.m_nDone;
    totals.m_nErrors += part.m_nErrors;
    totals.m_nUnreadable += part.m_nUnreadable;
    totals.m_bResumeMismatch = totals.m_bResumeMismatch || part.m_bResumeMismatch;
    if (totals.m_strJournalFailure.empty()) {
        totals.m_strJournalFailure = part.m_strJournalFailure;
    }
}

// Runs the entries from next on, data entries at the same time over steps' connections;
// returns the first entry not reached, and whether an entry was cut short.
int RunParallel(std::vector<std::unique_ptr<RunSteps>>& steps, RunView& view, RunTotals& totals,
                const ScriptList& list, std::atomic<int>& runState, BatchJournal* journal,
                const ResumePoint& from, int next, bool& cut) {
    const int count = static_cast<int>(list.m_arrScripts.size());
    std::mutex lock;
    std::condition_variable changed;
    std::vector<size_t> idle;
    for (size_t i = steps.size(); i-- > 0;) {
        idle.push_back(i);
    }
    std::vector<std::thread> running;
    std::vector<DeferredEntry> deferred;
    int handled = next; // entries at an end, for "Whole database"

    const auto entryEnded = [&] {
        ++handled;
        view.SetTotalProgress(100 * handled / count);
    };
    // The entries running have all ended; those that stopped before a batch go on alone.
    const auto endGroup = [&] {
        {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] { return idle.size() == steps.size(); });
        }
        for (std::thread& thread : running) {
            thread.join();
        }
        running.clear();
        std::sort(
            deferred.begin(), deferred.end(),
            [](const DeferredEntry& a, const DeferredEntry& b) { return a.m_nEntry < b.m_nEntry; });
        RunSteps& alone = *steps[0];
        for (const DeferredEntry& d : deferred) {
            if (cut || StopRequested(runState)) {
                view.SetRow(d.m_nEntry, DisplayName(d.m_strEntry) + u" (stopped)",
                            Decimal(d.m_nDone), Decimal(d.m_nErrors));
                cut = true;
                continue;
            }
            if (!RunEntry(alone, view, totals, d.m_nEntry, d.m_strEntry, d.m_strPath, runState,
                          journal, d.m_from, d.m_nDone, d.m_nErrors)) {
                cut = true;
            }
            entryEnded();
        }
        deferred.clear();
    };

    for (; next < count && !StopRequested(runState) && !cut; ++next) {
        const std::u16string& entry = list.m_arrScripts[next];
        if (LoadedBefore(from, next)) {
            view.InsertRow(next, u"Already loaded: " + DisplayName(entry));
            const std::lock_guard<std::mutex> held(lock);
            ++totals.m_nAlreadyLoaded;
            entryEnded();
            continue;
        }
        const std::u16string path = ResolveEntryPath(list, entry);
        bool notRunnable = false;
        {
            const std::lock_guard<std::mutex> held(lock);
            notRunnable = NotRunnable(view, totals, journal, next, entry, path);
            if (notRunnable) {
                entryEnded();
            }
        }
        if (notRunnable) {
            continue;
        }
        if (!IsDataEntry(path, runState)) {
            // Whatever it does may depend on every entry before it, or they on it.
            endGroup();
            if (cut || StopRequested(runState)) {
                break;
            }
            if (journal) {
                journal->EntryStarted(next, entry, path);
            }
            view.InsertRow(next, DisplayName(entry) + u"...");
            if (!RunEntry(*steps[0], view, totals, next, entry, path, runState, journal,
                          StartOf(from, next))) {
                ++next;
                cut = true;
                break;
            }
            entryEnded();
            continue;
        }
        size_t slot = 0;
        {
            std::unique_lock<std::mutex> held(lock);
            changed.wait(held, [&] { return !idle.empty() || StopRequested(runState) || cut; });
            if (idle.empty() || StopRequested(runState) || cut) {
                break;
            }
            slot = idle.back();
            idle.pop_back();
        }
        if (journal) {
            journal->EntryStarted(next, entry, path);
        }
        view.InsertRow(next, DisplayName(entry) + u"...");
        running.emplace_back([&, slot, row = next, entry, path] {
            RunTotals part;
            DeferredEntry later;
            RunSteps& mine = *steps[slot];
            mine.SetDeferrable(true);
            const bool whole = RunEntry(mine, view, part, row, entry, path, runState, journal,
                                        StartOf(from, row), 0, 0, &later);
            mine.SetDeferrable(false);
            const std::lock_guard<std::mutex> held(lock);
            Add(totals, part);
            if (!whole) {
                cut = true;
            } else if (later.m_nEntry >= 0) {
                deferred.push_back(later);
            } else {
                entryEnded();
            }
            idle.push_back(slot);
            changed.notify_all();
        });
    }
    endGroup();
    return next;
}

} // namespace

RunTotals ExecuteScripts(Connection& connection, RunView& view, const ScriptList& list,
                         std::atomic<int>& runState, std::atomic<bool>& ignoreErrors,
                         const std::u16string& errorLogPath, BatchJournal* journal,
                         const ResumePoint* resume, const std::vector<Connection*>& extra) {
    RunTotals totals;
    const bool parallel = !extra.empty();
    SerializedView serialized(view);
    RunView& shown = parallel ? static_cast<RunView&>(serialized) : view;
    std::optional<SerializedJournal> sharedJournal;
    if (parallel && journal) {
        journal = &sharedJournal.emplace(*journal);
    }
    SharedErrorLog sharedLog;
    std::vector<std::unique_ptr<RunSteps>> allSteps;
    allSteps.push_back(
        std::make_unique<RunSteps>(connection, shown, runState, ignoreErrors, errorLogPath));
    for (Connection* more : extra) {
        allSteps.push_back(
            std::make_unique<RunSteps>(*more, shown, runState, ignoreErrors, errorLogPath));
    }
    if (parallel) {
        for (const auto& steps : allSteps) {
            steps->ShareLog(&sharedLog);
            steps->SetBeforeBatch([&serialized] { serialized.WaitWhileAsking(); });
        }
    }
    RunSteps& steps = *allSteps[0];
    runState = RUN_STATE_RUNNING;
    shown.RunStarted();
    shown.DeleteAllRows();

    const int count = static_cast<int>(list.m_arrScripts.size());
    totals.m_nEntries = count;
    const ResumePoint from = resume ? *resume : ResumePoint{};
    int next = 0;
    for (; next < count && LoadedBefore(from, next); ++next) {
        shown.InsertRow(next, u"Already loaded: " + DisplayName(list.m_arrScripts[next]));
        ++totals.m_nAlreadyLoaded;
    }
    // A load taken up again starts at the share it had already loaded.
    if (next > 0)
        shown.SetTotalProgress(100 * next / count);
    bool cut = false; // an entry was cut short
    if (parallel) {
        next = RunParallel(allSteps, shown, totals, list, runState, journal, from, next, cut);
    }
    for (; !cut && next < count && !StopRequested(runState); ++next) {
        const std::u16string& entry = list.m_arrScripts[next];
        if (LoadedBefore(from, next)) {
            view.InsertRow(next, u"Already loaded: " + DisplayName(entry));
            ++totals.m_nAlreadyLoaded;
            continue;
        }
        const std::u16string path = ResolveEntryPath(list, entry);
        if (!NotRunnable(view, totals, journal, next, entry, path)) {
            if (journal) {
                journal->EntryStarted(next, entry, path);
            }
            view.InsertRow(next, DisplayName(entry) + u"...");
            if (!RunEntry(steps, view, totals, next, entry, path, runState, journal,
                          StartOf(from, next))) {
                ++next;
                cut = true;
                break;
            }
        }
        view.SetTotalProgress(100 * (next + 1) / count);
    }

    // A stop that comes after the last entry has finished stops nothing.
    totals.m_nNotRun = 0;
    for (int i = next; i < count; ++i) {
        totals.m_nNotRun += LoadedBefore(from, i) ? 0 : 1;
    }
    bool lost = false;
    for (const auto& each : allSteps) {
        totals.m_nLogged += each->Log().Logged();
        totals.m_nNotLogged += each->Log().NotLogged();
        if (totals.m_strLogProblem.empty()) {
            totals.m_strLogProblem = each->Log().Problem();
        }
        if (!lost && each->ConnectionLost()) {
            lost = true;
            totals.m_strLostError = each->LostError();
        }
    }
    if (lost) {
        totals.m_end = RUN_END_CONNECTION_LOST;
    } else if (cut || totals.m_nNotRun > 0) {
        totals.m_end = RUN_END_STOPPED_BY_USER;
    }
    for (int i = next; i < count; ++i) {
        const bool loaded = LoadedBefore(from, i);
        totals.m_nAlreadyLoaded += loaded ? 1 : 0;
        shown.InsertRow(i, (loaded ? u"Already loaded: " : u"Not run: ") +
                               DisplayName(list.m_arrScripts[i]));
    }
    if (!totals.Stopped())
        shown.SetTotalProgress(100);
    shown.RunFinished();
    runState = RUN_STATE_IDLE;
    return totals;
}

} // namespace odbcrun
