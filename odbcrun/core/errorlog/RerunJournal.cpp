/*
 * Keeps a rerun's commit marks as rows of the journal table, using statements built by the table
 * journal helpers. Prepare makes the table, and Mark gives the insert sent inside a record's
 * transaction. Committed answers from a cached window of numbers. Clear deletes the rerun's rows,
 * and the table too once it is empty.
 */
#include "odbcrun/core/errorlog/RerunJournal.h"

#include "odbcrun/core/journal/TableJournal.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>

namespace odbcrun {

namespace {

// Numbers asked of the table at a time.
constexpr uint64_t kWindow = 4096;

} // namespace

TableRerunJournal::TableRerunJournal(LoadTarget& target, std::u16string table, std::u16string key)
    : m_target(target), m_strTable(std::move(table)), m_strKey(std::move(key)) {}

bool TableRerunJournal::Prepare(std::u16string& error) {
    Connection& connection = m_target.Statements();
    // The create is tried only when the probe fails; an Execute result of 0 counts as success.
    if (connection.Execute(JournalTableProbe(m_strTable)) == 0 ||
        connection.Execute(JournalTableCreate(m_strTable)) == 0) {
        return true;
    }
    error = connection.LastError();
    return false;
}

bool TableRerunJournal::Committed(uint64_t number, bool& known) {
    known = true;
    // A number outside the cached window asks the table again, starting from that number. Asking 1
    // fetches 1 to 4096, then 2 to 4096 are answered from memory, and 4097 fetches 4097 to 8192.
    // An empty answer counts as unknown and drops the window.
    if (m_nWindowFirst == 0 || number < m_nWindowFirst || number > m_nWindowLast) {
        m_window.clear();
        const std::vector<std::u16string> rows =
            m_target.QueryFirstColumn(JournalTableBatchesBetween(m_strTable, ToUtf8(m_strKey), 0,
                                                                 number, number + kWindow - 1));
        if (rows.empty()) {
            m_nWindowFirst = 0;
            known = false;
            return false;
        }
        for (const std::u16string& row : rows) {
            const std::string digits = ToUtf8(row);
            // Rows that are not all digits are skipped; the sort below lets binary_search answer.
            if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
                m_window.push_back(std::stoull(digits));
            }
        }
        std::sort(m_window.begin(), m_window.end());
        m_nWindowFirst = number;
        m_nWindowLast = number + kWindow - 1;
    }
    return std::binary_search(m_window.begin(), m_window.end(), number);
}

std::u16string TableRerunJournal::Mark(uint64_t number) {
    return JournalTableInsert(m_strTable, ToUtf8(m_strKey), 0, number, 0);
}

bool TableRerunJournal::Clear() {
    Connection& connection = m_target.Statements();
    if (connection.Execute(JournalTableForget(m_strTable, ToUtf8(m_strKey))) != 0) {
        return false;
    }
    // The table goes with the last rerun that used it, leaving the database as it was.
    if (m_target.QueryFirstColumn(JournalTableCount(m_strTable)) ==
        std::vector<std::u16string>{u"0"}) {
        // The table is dropped only when the count comes back as exactly one row reading 0. The
        // drop's result does not change what Clear returns.
        connection.Execute(JournalTableDrop(m_strTable));
    }
    return true;
}

} // namespace odbcrun
