#pragma once

#include "odbcrun/core/load/LoadPlan.h"

#include <optional>
#include <string>
#include <vector>

namespace odbcrun {

// The command line of the batch mode: odbcrun --batch [options] LIST.
struct BatchOptions {
    enum Action { ACTION_RUN, ACTION_HELP, ACTION_VERSION };
    // What standard error tells of each failed statement: nothing, its first line, or
    // all of it.
    enum Verbosity { VERBOSITY_QUIET, VERBOSITY_NORMAL, VERBOSITY_VERBOSE };

    Action m_action = ACTION_RUN;
    bool m_bBatch = false; // --batch, anywhere on the line
    Verbosity m_verbosity = VERBOSITY_NORMAL;
    std::string m_strList; // the list file, or a single script
    std::string m_strServer = "localhost";
    std::optional<std::string> m_strUser;        // SQL Server authentication, else trusted
    std::optional<std::string> m_strPasswordEnv; // the variable holding the password
    std::optional<std::string> m_strConnect;     // a whole connection string, used as given
    std::optional<std::string> m_strDatabase;    // sent a use statement before the run
    std::optional<std::string> m_strCreateDatabase;
    std::string m_strDataFile;
    std::string m_strLogFile;
    std::string m_strErrorLog = "qld_error.log"; // empty: no log
    std::string m_strStatementTimeout;           // --statement-timeout as given
    unsigned long m_nStatementTimeout = 0;       // seconds; 0: no limit
    unsigned long m_nLoginTimeout = 15;          // seconds a connect may wait; 0: no limit
    bool m_bStopOnError = false;
    bool m_bMergeInserts = false;
    bool m_bDryRun = false;
    int m_nJobs = 1;                  // --jobs: connections data entries load on at the same time
    bool m_bResume = false;           // go on after the last batch the journal counted
    bool m_bRestart = false;          // load from the start over an earlier load's journal
    std::string m_strInDoubt;         // --in-doubt: "resend" or "skip"; empty: refuse
    bool m_bNoJournal = false;        // keep no journal
    std::string m_strJournalTable;    // record each batch in this table (empty: odbcrun_journal)
    bool m_bNoJournalTable = false;   // keep only the file journal
    bool m_bKeepJournalTable = false; // a completed run leaves its records in the table
    std::string m_strRerunLog;        // rerun this error log instead of loading a list
};

// Reads the arguments after the program name; --batch may stand anywhere, and a load
// needs it. Words with one dash are options ("-q"); a file whose name starts with a dash
// follows "--". False with a one-line reason in error for a usage error.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& error);

// The text --help prints.
const char* BatchUsage();

} // namespace odbcrun
