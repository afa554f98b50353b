#pragma once

#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TableJournal.h"
#include "odbcrun/sys/JournalFile.h"
#include "odbcrun/sys/OdbcConnection.h"

#include <memory>
#include <ostream>
#include <string>

// The journal of a batch-mode run: the file beside the list, the table when asked for,
// and where a resumed run starts.
struct RunJournalSetup {
    CJournalFile m_file;
    std::unique_ptr<TableJournal> m_table;
    ResumePoint m_point;
    bool m_bResumed = false;
    bool m_bWithoutJournal = false; // the journal file could not be made

    BatchJournal* Journal() {
        return m_table ? static_cast<BatchJournal*>(m_table.get()) : &m_file;
    }
};

// Starts the journal of a run of list over connection: a new one, or with --resume the one
// an earlier run left, when it is of this list, server and database and the script it
// stopped in is unchanged. False, with the reason in error, when the run must not start.
// A new journal file that can't be made is told on err and the run goes on without one,
// unless the journal table was asked for.
bool PrepareRunJournal(const BatchOptions& options, const ScriptList& list,
                       COdbcConnection& connection, RunJournalSetup& setup, std::ostream& err,
                       std::string& error);
