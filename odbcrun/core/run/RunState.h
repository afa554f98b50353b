#pragma once

#include <string>

namespace odbcrun {

// Run states, the meaning of runState (g_nRunState in the program).
enum RunState : int {
    RUN_STATE_IDLE = -1,           // no run is going on
    RUN_STATE_RUNNING = 0,         // a run goes on
    RUN_STATE_STOP = 1,            // a stop was requested; any value above 0 means stop
    RUN_STATE_CONNECTION_LOST = 2, // the run stops itself: the connection is gone
};

// How a run ended.
enum RunEnd : int {
    RUN_END_COMPLETED,        // every entry was reached
    RUN_END_STOPPED_BY_USER,  // a stop was requested (Cancel, Finish, Ctrl-C)
    RUN_END_CONNECTION_LOST,  // a statement or commit found the connection gone
    RUN_END_STOPPED_BY_ERROR, // the first failure stopped it (the batch mode's choice)
};

// What a run did, summed over its entries; the batch mode prints it and derives its exit
// status from it. The rows of the view tell the same per entry.
struct RunTotals {
    int m_nEntries = 0;             // entries in the list
    int m_nNotRun = 0;              // entries a stop left unreached
    int m_nDone = 0;                // statements that succeeded
    int m_nErrors = 0;              // statements (and commits) that failed, each batch once
    int m_nNotFound = 0;            // entries with no file or folder at their path
    int m_nUnreadable = 0;          // scripts that could not be opened or read to their end, and
                                    // entries that name no regular file
    int m_nInvalid = 0;             // entries that can name no file (InvalidEntryReason)
    int m_nLogged = 0;              // failure records written to the error log
    int m_nNotLogged = 0;           // failure records the error log could not take
    std::u16string m_strLogProblem; // why the first of them could not be written
    int m_nAlreadyLoaded = 0;       // entries a resumed run found loaded by the run it resumes
    // A resumed script no longer splits into the batches its journal counted.
    bool m_bResumeMismatch = false;
    // Why a journal record could not be written; the run stopped after the batch in flight.
    std::string m_strJournalFailure;
    RunEnd m_end = RUN_END_COMPLETED;
    std::u16string m_strLostError; // the failure that showed the connection gone

    int Reached() const { return m_nEntries - m_nNotRun; }
    bool Stopped() const { return m_end != RUN_END_COMPLETED; }
};

} // namespace odbcrun
