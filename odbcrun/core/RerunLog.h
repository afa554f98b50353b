#pragma once

#include "odbcrun/core/Connection.h"
#include "odbcrun/core/ErrorLogRecords.h"

#include <atomic>
#include <functional>
#include <string>
#include <vector>

namespace odbcrun {

// What rerunning an error log's records did.
struct RerunTotals {
    int m_nDone = 0;    // records whose statement now succeeded
    int m_nFailing = 0; // records that failed again (or were not reached)
    bool m_bConnectionLost = false;
    std::u16string m_strLostError;
};

// Told of each record's outcome: its number (from 1), and the failure message, empty when
// it succeeded. Not called for records a lost connection or a stop left unrun.
using RerunReport =
    std::function<void(int number, const ErrorLogRecord& record, const std::u16string& failure)>;

// Runs every record's statement as a batch of its own with its commit. The records that
// fail again come back in stillFailing with their new message lines; records a lost
// connection or a stop (runState > 0) left unrun come back as they were.
RerunTotals RerunRecords(Connection& connection, const std::vector<ErrorLogRecord>& records,
                         const std::atomic<int>& runState,
                         std::vector<ErrorLogRecord>& stillFailing, const RerunReport& report);

// The log's text holding records, as the run writes it: each header once before its first
// record, each statement followed by its message line, CR LF line ends.
std::u16string RecordsText(const std::vector<ErrorLogRecord>& records);

} // namespace odbcrun
