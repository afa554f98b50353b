#pragma once

#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TableJournal.h"

#include <optional>
#include <string>

namespace odbcrun {

// How a load reaches its server. The password is no part of it: it is asked for when
// connecting and never kept in a value passed around.
struct ConnectionSettings {
    std::u16string m_strServer;
    std::optional<std::u16string> m_strLogin;   // SQL Server authentication, else trusted
    std::optional<std::u16string> m_strConnect; // a whole connection string, used as given
    unsigned long m_nStatementTimeout = 0;      // seconds; 0: no limit
    unsigned long m_nLoginTimeout = 15;         // seconds a connect may wait; 0: no limit
};

// The database a load goes into: the connection's own, or m_strName, created first with
// its files when m_bCreate is set.
struct DatabaseChoice {
    std::optional<std::u16string> m_strName;
    bool m_bCreate = false;
    std::u16string m_strDataFile;
    std::u16string m_strLogFile;
};

// Whether a load keeps a journal, and whether it goes on where an earlier one stopped.
struct JournalChoice {
    enum Kind {
        JOURNAL_NONE,  // no journal at all
        JOURNAL_FILE,  // the file beside the list
        JOURNAL_TABLE, // the file, and each batch also recorded in m_strTable inside its
                       // own transaction
    };
    enum Resume {
        RESUME_NEVER,  // a new journal
        RESUME_ASK,    // a stopped load that can be continued is put to the user
        RESUME_ALWAYS, // go on after the last batch journalled, or refuse to start
    };
    Kind m_kind = JOURNAL_TABLE;
    std::u16string m_strTable = kDefaultJournalTable;
    bool m_bTableNamed = false; // the table was asked for by name: without the file the load
                                // can't start, where otherwise it goes on without a journal
    bool m_bKeepTable = false;  // a run that completes leaves its records in the table
    Resume m_resume = RESUME_NEVER;
    // A batch whose commit was never answered, with no journal table to tell whether it was
    // committed: refused (or put to the user with RESUME_ASK), sent again, or taken as
    // committed.
    enum InDoubt { IN_DOUBT_REFUSE, IN_DOUBT_RESEND, IN_DOUBT_SKIP };
    InDoubt m_inDoubt = IN_DOUBT_REFUSE;
    bool m_bRestart = false; // with RESUME_ALWAYS: a journal that can't be resumed loads
                             // the list from its start instead of refusing
};

// The most connections data entries may load on at the same time. Each is a session of its
// own on the server; beyond a few per core the server's log and locks, not the client, set
// the pace.
inline constexpr int kMaxJobs = 16;

struct LoadOptions {
    bool m_bStopOnError = false; // the first failure stops the run
    bool m_bIgnoreErrors = true; // failures are logged without asking about each
    bool m_bDryRun = false;      // statements are shown, not sent
    // Runs of single-row INSERTs go as multi-row INSERTs (MergingConnection).
    bool m_bMergeInserts = false;
    int m_nJobs = 1;             // connections data entries load on at the same time
};

// One load, as chosen page by page in the wizard or on the command line: what it runs,
// where, and how.
struct LoadPlan {
    ScriptList m_list;
    ConnectionSettings m_connection;
    DatabaseChoice m_database;
    std::u16string m_strErrorLog; // failed statements are logged here; empty: no log
    JournalChoice m_journal;
    LoadOptions m_options;
};

} // namespace odbcrun
