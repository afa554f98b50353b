#pragma once

#include "odbcrun/core/journal/JournalChoice.h"
#include "odbcrun/core/script/ScriptList.h"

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
    int m_nJobs = 1; // connections data entries load on at the same time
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
