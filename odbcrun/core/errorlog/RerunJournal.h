#pragma once

#include "odbcrun/core/server/LoadTarget.h"

#include <cstdint>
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

} // namespace odbcrun
