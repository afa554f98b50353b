#pragma once

#include "odbcrun/core/errorlog/ErrorLogReader.h"
#include "odbcrun/core/errorlog/RerunFiles.h"
#include "odbcrun/core/errorlog/RerunJournal.h"
#include "odbcrun/core/errorlog/RerunLog.h"
#include "odbcrun/core/errorlog/RerunNewLog.h"
#include "odbcrun/core/errorlog/RerunStore.h"
#include "odbcrun/core/server/Connection.h"
#include "odbcrun/core/server/LoadTarget.h"

#include <atomic>
#include <istream>
#include <memory>
#include <string>
#include <vector>

namespace odbcrun {

// A rerun of the error log ready to send its records, or refused before anything was sent.
struct PreparedRerun {
    std::string m_strRefusal;            // not empty: the rerun must not start, for this reason
    std::vector<std::string> m_notes;    // told before the records, whether it starts or not
    std::vector<std::string> m_warnings; // problems told before the records; the rerun goes on
    std::string m_strLog;                // as the user named it
    std::string m_strTarget;             // the log's real path, links followed
    std::string m_strNewLog;             // where its rewrite is made, beside it
    RerunState m_state;
    RerunStore* m_store = nullptr;
    LoadTarget* m_target = nullptr;
    std::unique_ptr<std::istream> m_in;
    std::unique_ptr<ErrorLogReader> m_reader;
    std::unique_ptr<TableRerunJournal> m_journal;
    std::unique_ptr<RerunNewLog> m_newLog;

    bool Refused() const { return !m_strRefusal.empty(); }
};

// Prepares the rerun of the error log at logPath. Everything the rewrite needs is made
// sure of before the first statement: the log is a regular file that reads (a link is
// followed: its target is rewritten, the link kept), nothing but a file stands where the
// new log is made, a copy of the log is kept at the first free name of PATH.1, PATH.2 ...,
// the new log can be created, and the journal table on target takes the records' marks.
// The state beside the log (PATH.rerun) tells a rerun that stopped part-way: it is gone on
// with, with its marks and its copy, when the log is the one it read; it is refused when
// the log was edited since; and a rerun that stopped after putting its rewrite in place
// has its marks cleared and the rerun starts afresh.
PreparedRerun PrepareRerun(const std::string& logPath, LoadTarget& target, RerunStore& store);

// Sends the prepared rerun's records over connection, its rewrite taking those kept.
RerunTotals RunRerun(PreparedRerun& rerun, Connection& connection, const std::atomic<int>& runState,
                     const RerunReport& report);

// How a rerun ended: problems to tell, and whether the log was rewritten and holds no record.
struct RerunEnd {
    std::vector<std::string> m_problems;
    bool m_bStopped = false; // the log is left as it was; a rerun again goes on from here
    bool m_bEmpty = false;   // the rewritten log holds no record
};

// Puts the rewritten log in place of the log, keeping its permissions, once every record
// was gone through; the rerun's marks and state go after it. A rerun that could not go to
// its end (the log unread to its end, the connection lost, marks that can't be asked, a
// rewrite that can't be written or put in place) leaves the log, its marks and its state as
// they were, for the next rerun to go on.
RerunEnd FinishRerun(PreparedRerun& rerun, const RerunTotals& totals);

} // namespace odbcrun
