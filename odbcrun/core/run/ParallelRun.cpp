/*
 * Spreads a script list's entries over a pool of connection slots. Run walks the list on the
 * calling thread and settles the entries that need no connection. Data entries go to worker
 * threads through StartBeside, and other entries run alone once EndGroup has drained the group.
 * Workers and the calling thread meet under m_lock to share the free slots, the deferred entries,
 * the totals and the progress.
 */
#include "odbcrun/core/run/ParallelRun.h"

#include "odbcrun/core/fast/DataEntry.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>

namespace odbcrun {

ParallelRun::ParallelRun(std::vector<std::unique_ptr<RunSteps>>& steps, RunView& view,
                         const ScriptList& list, std::atomic<int>& runState, BatchJournal* journal,
                         const ResumePoint& from, RunTotals& totals)
    : m_steps(steps), m_view(view), m_list(list), m_runState(runState), m_journal(journal),
      m_from(from), m_nCount(static_cast<int>(list.m_arrScripts.size())), m_totals(totals) {
    // Filled in reverse so back() gives the lowest free slot: with three connections m_idle is {2,
    // 1, 0}, and the first worker takes slot 0.
    for (size_t i = steps.size(); i-- > 0;) {
        m_idle.push_back(i);
    }
}

int ParallelRun::Run(int next) {
    {
        const std::lock_guard<std::mutex> held(m_lock);
        // The entries before next count as handled, so "Whole database" starts from them.
        m_nHandled = next;
    }
    const bool beside = m_steps.size() > 1;
    for (; next < m_nCount && !Stopping(); ++next) {
        const std::u16string& entry = m_list.m_arrScripts[next];
        const std::u16string path = ResolveEntryPath(m_list, entry);
        if (Settled(next, entry, path)) {
            continue;
        }
        const EntryToRun run = ToRun(m_from, next, entry, path);
        if (beside && IsDataEntry(path, m_runState)) {
            if (!StartBeside(run)) {
                break;
            }
            continue;
        }
        // Whatever it does may depend on every entry before it, or they on it.
        EndGroup();
        if (Stopping()) {
            break;
        }
        Announce(run);
        RunOn(*m_steps[0], run, false);
        if (m_bCut) {
            // The cut entry was reached, so the returned index moves past it; a failed StartBeside
            // leaves next on the entry it never started.
            ++next;
            break;
        }
    }
    EndGroup();
    return next;
}

bool ParallelRun::Settled(int row, const std::u16string& entry, const std::u16string& path) {
    RunTotals part;
    if (LoadedBefore(m_from, row)) {
        m_view.InsertRow(row, u"Already loaded: " + DisplayName(entry));
        ++part.m_nAlreadyLoaded;
    } else if (!NotRunnable(m_view, part, m_journal, row, entry, path)) {
        return false;
    }
    const std::lock_guard<std::mutex> held(m_lock);
    Add(m_totals, part);
    EntryEnded();
    return true;
}

void ParallelRun::Announce(const EntryToRun& entry) {
    if (m_journal) {
        m_journal->EntryStarted(entry.m_nRow, entry.m_strEntry, entry.m_strPath);
    }
    m_view.InsertRow(entry.m_nRow, DisplayName(entry.m_strEntry) + u"...");
}

bool ParallelRun::StartBeside(const EntryToRun& entry) {
    size_t slot = 0;
    {
        std::unique_lock<std::mutex> held(m_lock);
        // A stop requested meanwhile is seen once a worker ends, after its batch in flight.
        m_changed.wait(held, [&] { return !m_idle.empty() || Stopping(); });
        if (Stopping()) {
            return false;
        }
        slot = m_idle.back();
        m_idle.pop_back();
    }
    Announce(entry);
    // entry is captured by value because the caller's EntryToRun ends with its loop pass while the
    // worker still runs.
    m_workers.emplace_back([this, slot, entry] {
        RunOn(*m_steps[slot], entry, true);
        const std::lock_guard<std::mutex> held(m_lock);
        // Giving the slot back wakes StartBeside waiting for a connection, or EndGroup waiting for
        // all of them.
        m_idle.push_back(slot);
        m_changed.notify_all();
    });
    return true;
}

void ParallelRun::RunOn(RunSteps& steps, const EntryToRun& entry, bool beside) {
    RunTotals part;
    EntryToRun later;
    steps.SetDeferrable(beside);
    const bool whole =
        RunEntry(steps, m_view, m_runState, m_journal, entry, part, beside ? &later : nullptr);
    // Cleared so that a later lone run over the same connection, such as slot 0 after EndGroup, is
    // not deferred.
    steps.SetDeferrable(false);
    const std::lock_guard<std::mutex> held(m_lock);
    Add(m_totals, part);
    if (!whole) {
        m_bCut = true;
    } else if (later.m_nRow >= 0) {
        m_deferred.push_back(later);
    } else {
        EntryEnded();
    }
}

void ParallelRun::EndGroup() {
    std::vector<EntryToRun> deferred;
    {
        std::unique_lock<std::mutex> held(m_lock);
        // When every slot is back in m_idle, each worker has passed its last locked step, so the
        // joins below only wait for the threads to return.
        m_changed.wait(held, [&] { return m_idle.size() == m_steps.size(); });
        deferred.swap(m_deferred);
    }
    for (std::thread& worker : m_workers) {
        worker.join();
    }
    m_workers.clear();
    // Deferred entries arrive in the order their workers finished; sorting by row runs them in
    // list order.
    std::sort(deferred.begin(), deferred.end(),
              [](const EntryToRun& a, const EntryToRun& b) { return a.m_nRow < b.m_nRow; });
    for (const EntryToRun& entry : deferred) {
        if (Stopping()) {
            ShowStopped(m_view, entry);
            m_bCut = true;
        } else {
            RunOn(*m_steps[0], entry, false);
        }
    }
}

void ParallelRun::EntryEnded() {
    ++m_nHandled;
    // Integer percent of entries handled: 3 of 8 gives 37.
    m_view.SetTotalProgress(100 * m_nHandled / m_nCount);
}

} // namespace odbcrun
