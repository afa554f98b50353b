#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/journal/JournalStore.h"
#include "odbcrun/core/journal/TableJournal.h"
#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/server/Connection.h"
#include "odbcrun/core/server/LoadTarget.h"

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace odbcrun {

// A stopped load the user may continue: the entry it goes on with, how many batches of it
// are committed already, and when its journal was last written (nanoseconds since 1970).
struct StoppedLoad {
    std::u16string m_strEntry;
    uint64_t m_nBatches = 0;
    int64_t m_nJournalTime = 0;
};

// Asked when the plan says to ask: true to continue the stopped load.
using AskToContinue = std::function<bool(const StoppedLoad&)>;

// A batch of a stopped load whose commit was sent and never answered, with no journal table
// to tell whether it was committed.
struct DoubtfulBatch {
    std::u16string m_strEntry;
    uint64_t m_nBatch = 0;
};

// Asked when the plan says to ask and the list was loaded completely into the same database
// before, at loadedAt (nanoseconds since 1970): true to load it again.
using AskToReload = std::function<bool(int64_t loadedAt)>;

// Asked when the plan says to ask, before the stopped load is put to the user: true to send
// the batch again, false to take it as committed.
using AskToResend = std::function<bool(const DoubtfulBatch&)>;

// A load ready to run, or refused before anything was sent.
struct PreparedLoad {
    std::string m_strRefusal;            // not empty: the load must not start, for this reason
    std::u16string m_strErrorLogProblem; // not empty: the error log refused it, for this reason
    std::vector<std::string> m_notes;    // told before the run, which goes on regardless
    std::u16string m_strJournalPath;
    std::unique_ptr<JournalSink> m_file; // null: the run keeps no journal
    std::unique_ptr<TableJournal> m_table;
    LoadTarget* m_target = nullptr; // where the table is, to forget the run's records
    std::u16string m_strTable;
    std::string m_strRun; // the run's id, in the journal's header and the table's records
    bool m_bKeepTable = false;
    bool m_bResumed = false;
    ResumePoint m_point;

    bool Refused() const { return !m_strRefusal.empty(); }
    // What the run tells of its batches; null when it keeps no journal.
    BatchJournal* Journal() {
        return m_table ? static_cast<BatchJournal*>(m_table.get()) : m_file.get();
    }
    // Where the run starts; null for the start of the list.
    const ResumePoint* Resume() const { return m_bResumed ? &m_point : nullptr; }
};

// Why the plan's error log can't take records, as a refusal; empty when it can or the plan
// logs nothing. Found before anything runs, not after the first failure of a run that
// can't log any.
std::string ErrorLogRefusal(const LoadPlan& plan);

// Prepares plan's load: the error log must take records, then the journal beside the
// list is started, or with RESUME_ALWAYS (or a Yes from ask with RESUME_ASK) the one an
// earlier run left is gone on with, when it is of this list, server and database and the
// script it stopped in is unchanged; a batch whose commit is in doubt is refused unless the
// plan (or resend, with RESUME_ASK) says what to do with it. A load that does not resume
// is refused, unless the plan says to restart, when the journal is of a stopped load of
// the list into the same database (with RESUME_ASK it was put to the user) or of a load
// that completed there (with RESUME_ASK, reload is asked). A new journal file that can't be made is
// a note and the run goes on without one, unless the journal table was asked for. target is asked
// only for a journal (a plan without one, such as a dry run, may give none); a list made
// in memory, with no file, keeps none.
PreparedLoad PrepareLoad(const LoadPlan& plan, LoadTarget* target, JournalStore& store,
                         const AskToContinue& ask = {}, const AskToResend& resend = {},
                         const AskToReload& reload = {});

// Ends the load's journal with how its run ended; a run that completed forgets its records
// in the journal table (unless it is kept), and the table goes when no run has records in
// it. Returns what the end tells beside the run's summary: a journal that could not be
// written to its end, a resumed script that no longer splits into the batches its journal
// counted.
std::vector<std::string> FinishLoad(PreparedLoad& load, const RunTotals& totals);

} // namespace odbcrun
