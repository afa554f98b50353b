#pragma once

#include "odbcrun/core/Connection.h"
#include "odbcrun/core/ErrorLogReader.h"
#include "odbcrun/core/ErrorLogRecords.h"
#include "odbcrun/core/LoadPreparation.h"

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

namespace odbcrun {

// Where a rerun of the error log keeps the records it committed: a record's mark is made
// inside the record's own transaction, so a rerun stopped at any point (a kill, a lost
// connection) and started again finds each committed record marked and sends none twice.
class RerunJournal {
public:
    virtual ~RerunJournal() = default;
    // Whether record `number` (counted from 1) was committed by an earlier try of this
    // rerun; false with known false when that can't be learnt.
    virtual bool Committed(uint64_t number, bool& known) = 0;
    // The statement that marks record `number`, sent after it in its transaction.
    virtual std::u16string Mark(uint64_t number) = 0;
};

// The rerun's marks as rows of a journal table of the target database, the load's own
// table layout: the rerun's key in place of the list, entry 0, the record's number as the
// batch. The rows are asked a window of numbers at a time, so memory stays bounded.
class TableRerunJournal : public RerunJournal {
public:
    TableRerunJournal(LoadTarget& target, std::u16string table, std::u16string key);

    // Creates the table when it is not there; false, with the reason in error, when it
    // can't be had. Asked before the first record is sent.
    bool Prepare(std::u16string& error);
    bool Committed(uint64_t number, bool& known) override;
    std::u16string Mark(uint64_t number) override;
    // Deletes the rerun's rows once its log is rewritten, and the table when no other
    // rerun's rows are left in it; false when the rows could not be deleted.
    bool Clear();

private:
    LoadTarget& m_target;
    std::u16string m_strTable;
    std::u16string m_strKey;
    uint64_t m_nWindowFirst = 0; // the window of numbers asked: [first, last]
    uint64_t m_nWindowLast = 0;
    std::vector<uint64_t> m_window; // the committed numbers in it, ascending
};

// The rerun's name for its table of marks.
constexpr char16_t kRerunJournalTable[] = u"odbcrun_rerun_journal";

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
