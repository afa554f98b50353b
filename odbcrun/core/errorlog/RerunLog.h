#pragma once

#include "odbcrun/core/errorlog/ErrorLogReader.h"
#include "odbcrun/core/errorlog/ErrorLogRecords.h"
#include "odbcrun/core/errorlog/RerunJournal.h"
#include "odbcrun/core/server/Connection.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace odbcrun {

// What rerunning an error log's records did.
struct RerunTotals {
    int m_nRecords = 0;      // records read
    int m_nDone = 0;         // records whose statement now succeeded (m_nDoneBefore included)
    int m_nDoneBefore = 0;   // records an earlier try of this rerun committed
    int m_nFailing = 0;      // records that failed again or were not reached
    int m_nLeftToResume = 0; // records left to --resume, never run here
    bool m_bConnectionLost = false;
    bool m_bUnknown = false;    // whether a record was committed before could not be learnt
    bool m_bNotMarked = false;  // a record's mark failed: its work was rolled back
    bool m_bKeepFailed = false; // the rewritten log could not take a record
    std::u16string m_strLostError;
};

enum class RerunOutcome { DONE, DONE_BEFORE, FAILED_AGAIN, LEFT_TO_RESUME };

// Told of each record's outcome: its number (from 1) and the failure message (empty
// unless FAILED_AGAIN). Not called for records a lost connection or a stop left unrun.
using RerunReport = std::function<void(uint64_t number, const ErrorLogRecord& record,
                                       RerunOutcome outcome, const std::u16string& failure)>;
// Takes a record the rewritten log keeps; false when it could not be written.
using RerunKeep = std::function<bool(const ErrorLogRecord& record)>;

// Runs every record's statement as a batch of its own with its mark and its commit, the
// records read one at a time from reader. Records marked by an earlier try are not sent
// again; records left to --resume are kept as they are. The records that fail again go
// to keep with their new message lines; records a lost connection, a failed mark, an
// unknown mark or a stop (runState > 0) left unrun go to keep as they were.
RerunTotals RerunRecords(Connection& connection, RerunJournal& journal, ErrorLogReader& reader,
                         const std::atomic<int>& runState, const RerunKeep& keep,
                         const RerunReport& report);

} // namespace odbcrun
