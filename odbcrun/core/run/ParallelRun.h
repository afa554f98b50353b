#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/run/EntryRun.h"
#include "odbcrun/core/run/RunState.h"
#include "odbcrun/core/run/RunSteps.h"
#include "odbcrun/core/run/RunView.h"
#include "odbcrun/core/script/ScriptList.h"

#include <atomic>
#include <condition_variable>
#include <memory>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

namespace odbcrun {

// Runs a list's entries, in order, over the steps of the run's connections. With more than
// one, consecutive data entries (IsDataEntry) load at the same time, each on a worker thread
// of its own over a connection no other entry uses then; any other entry waits until every
// entry before it has ended and runs alone, on the calling thread, over the first. An entry
// whose batch was taken back (RunSteps::SetDeferrable) goes on alone from that batch once
// the entries running with it have ended. With one connection every entry runs alone.
class ParallelRun {
public:
    // totals gets what the entries did; from is where a resumed run starts.
    ParallelRun(std::vector<std::unique_ptr<RunSteps>>& steps, RunView& view,
                const ScriptList& list, std::atomic<int>& runState, BatchJournal* journal,
                const ResumePoint& from, RunTotals& totals);
    ParallelRun(const ParallelRun&) = delete;
    ParallelRun& operator=(const ParallelRun&) = delete;

    // Runs the entries from next on, the entries before it ended already, until the list
    // ends, a stop is requested or an entry is cut short; returns the first entry not
    // reached once every worker has ended.
    int Run(int next);
    // An entry was cut short (stopped, or its connection lost).
    bool Cut() const { return m_bCut; }

private:
    bool Stopping() const { return m_bCut || m_runState.load() > RUN_STATE_RUNNING; }
    // An entry that needs no connection (loaded before, or one that can't run) gets its row
    // and ends; false for one to run.
    bool Settled(int row, const std::u16string& entry, const std::u16string& path);
    // The journal hears of the entry and its row shows it running.
    void Announce(const EntryToRun& entry);
    // Starts the entry on a worker over the next connection to be free; false when a stop
    // came first.
    bool StartBeside(const EntryToRun& entry);
    // Runs the entry over steps and ends it, or queues it to go on alone; a cut short
    // entry stops the run.
    void RunOn(RunSteps& steps, const EntryToRun& entry, bool beside);
    // The entries loading at the same time have all ended; those queued go on alone.
    void EndGroup();
    // An entry came to its end: "Whole database" moves. Call with m_lock held.
    void EntryEnded();

    std::vector<std::unique_ptr<RunSteps>>& m_steps;
    RunView& m_view;
    const ScriptList& m_list;
    std::atomic<int>& m_runState;
    BatchJournal* m_journal;
    const ResumePoint& m_from;
    const int m_nCount;

    // m_lock guards m_idle, m_deferred, m_totals and m_nHandled, which the workers and the
    // calling thread share; m_changed tells of a connection set free. m_bCut, the run's stop
    // flag, is atomic: the thread whose entry was cut short sets it, the calling thread reads
    // it between entries. m_workers is the calling thread's alone.
    std::mutex m_lock;
    std::condition_variable m_changed;
    std::vector<size_t> m_idle;         // the connections free, the next to use last
    std::vector<EntryToRun> m_deferred; // entries to go on alone once the group ends
    RunTotals& m_totals;
    int m_nHandled = 0; // entries at an end, for "Whole database"
    std::atomic<bool> m_bCut{false};
    std::vector<std::thread> m_workers;
};

} // namespace odbcrun
