/*
 * Reruns the statements of an error log one record at a time. Each statement shares one
 * transaction with a mark that records the record's number, so a rerun started again skips every
 * record an earlier try committed. TableRerunJournal keeps those marks as rows of a journal table
 * reached through LoadTarget. It caches the committed numbers of one window at a time in m_window.
 * RerunRecords drives the loop: it asks Committed before sending, then sends the statement, then
 * Mark's statement, then the commit. Every record that stays in the log goes to keep. Prepare is
 * meant to succeed before the first record.
 */
#include "odbcrun/core/RerunLog.h"

#include "odbcrun/core/ErrorLog.h"
#include "odbcrun/core/TableJournal.h"
#include "odbcrun/core/TextCodec.h"

#include <algorithm>

namespace odbcrun {

namespace {

// Numbers asked of the table at a time.
constexpr uint64_t kWindow = 4096;

} // namespace

// The target is held by reference and must outlive the journal.
TableRerunJournal::TableRerunJournal(LoadTarget& target, std::u16string table, std::u16string key)
    : m_target(target), m_strTable(std::move(table)), m_strKey(std::move(key)) {}

bool TableRerunJournal::Prepare(std::u16string& error) {
    Connection& connection = m_target.Statements();
    // The probe comes first, and the create is sent only when the probe fails. Either one
    // succeeding is enough.
    if (connection.Execute(JournalTableProbe(m_strTable)) == 0 ||
        connection.Execute(JournalTableCreate(m_strTable)) == 0) {
        return true;
    }
    // This is the error of the create, the last statement that failed.
    error = connection.LastError();
    return false;
}

bool TableRerunJournal::Committed(uint64_t number, bool& known) {
    known = true;
    // A first of 0 means no window is cached, since record numbers start at 1. Example: asking for
    // 5 queries 5..4100. Numbers 6 to 4100 are then answered from the cache, and 4101 queries
    // 4101..8196.
    if (m_nWindowFirst == 0 || number < m_nWindowFirst || number > m_nWindowLast) {
        m_window.clear();
        const std::vector<std::u16string> rows =
            m_target.QueryFirstColumn(JournalTableBatchesBetween(m_strTable, ToUtf8(m_strKey), 0,
                                                                 number, number + kWindow - 1));
        // An empty answer sets known to false and drops the window, so the next call queries
        // again.
        if (rows.empty()) {
            m_nWindowFirst = 0;
            known = false;
            return false;
        }
        for (const std::u16string& row : rows) {
            const std::string digits = ToUtf8(row);
            // Only rows made wholly of digits are taken as numbers. Any other row is skipped.
            if (!digits.empty() && digits.find_first_not_of("0123456789") == std::string::npos) {
                m_window.push_back(std::stoull(digits));
            }
        }
        // Sorting lets the binary_search below work whatever order the rows came in.
        std::sort(m_window.begin(), m_window.end());
        m_nWindowFirst = number;
        // The whole span counts as asked, even when fewer rows came back. A number inside it but
        // absent from m_window therefore reads as not committed.
        m_nWindowLast = number + kWindow - 1;
    }
    return std::binary_search(m_window.begin(), m_window.end(), number);
}

// This only builds the statement. RerunRecords sends it inside the record's transaction.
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
        connection.Execute(JournalTableDrop(m_strTable));
    }
    return true;
}

// Autocommit stays off for the whole loop, so each statement and its mark commit together. The
// loop never returns early, so autocommit is always restored at its end.
RerunTotals RerunRecords(Connection& connection, RerunJournal& journal, ErrorLogReader& reader,
                         const std::atomic<int>& runState, const RerunKeep& keep,
                         const RerunReport& report) {
    RerunTotals totals;
    connection.DisableAutoCommit();
    ErrorLogRecord record;
    uint64_t number = 0;
    while (reader.Next(record)) {
        // Every record read gets a number, including records left to resume. The numbers therefore
        // match the records' places in the log on every try.
        ++number;
        ++totals.m_nRecords;
        auto keepRecord = [&](const ErrorLogRecord& kept) {
            // After the first failed keep, no further record is passed to keep. The flag also
            // stops all further sending.
            if (!totals.m_bKeepFailed && !keep(kept)) {
                totals.m_bKeepFailed = true;
            }
        };
        if (!record.m_strLeftToResume.empty()) {
            ++totals.m_nLeftToResume;
            keepRecord(record);
            if (report) {
                report(number, record, RerunOutcome::LEFT_TO_RESUME, u"");
            }
            continue;
        }
        bool known = true;
        // Once any of these flags is set, or a stop is requested, each remaining record is kept
        // unchanged and counted as failing. Committed is not asked and report is not called for
        // these records.
        const bool stopped = totals.m_bConnectionLost || totals.m_bNotMarked || totals.m_bUnknown ||
                             totals.m_bKeepFailed || runState.load() > 0;
        const bool committed = !stopped && journal.Committed(number, known);
        if (stopped || !known) {
            // The flag latches: one unknown record stops the rest of the rerun.
            totals.m_bUnknown = totals.m_bUnknown || !known;
            ++totals.m_nFailing;
            keepRecord(record);
            continue;
        }
        if (committed) {
            ++totals.m_nDone;
            ++totals.m_nDoneBefore;
            if (report) {
                report(number, record, RerunOutcome::DONE_BEFORE, u"");
            }
            continue;
        }
        std::u16string failure;
        if (connection.Execute(record.m_strStatement) != 0) {
            failure = connection.LastError();
            // The failed work is not kept: what still fails is rerun whole next time.
            connection.Commit();
        } else if (connection.Execute(journal.Mark(number)) != 0) {
            // Unmarked, the record could be sent again after a stop: its work goes back.
            failure = connection.LastError();
            // Setting m_bNotMarked stops the rest of the rerun, so no record is committed without
            // its mark.
            connection.Execute(u"rollback");
            totals.m_bNotMarked = true;
        } else if (connection.Commit() != 0) {
            // A failed commit counts as a failure of the record, just as a failed statement does.
            failure = connection.LastError();
        }
        // A lost connection keeps the record unchanged rather than with a new message, counts it
        // as failing and skips report. It also stops every later record.
        if (!failure.empty() && connection.LostConnection()) {
            // The record failed for want of a server, not for itself: it stays as it was,
            // and whether its commit arrived the journal tells the next try.
            totals.m_bConnectionLost = true;
            totals.m_strLostError = failure;
            ++totals.m_nFailing;
            keepRecord(record);
            continue;
        }
        if (failure.empty()) {
            ++totals.m_nDone;
        } else {
            ErrorLogRecord again = record;
            // Only the copy kept in the log gets the new message. report is still given the record
            // as it was read.
            again.m_strMessage = u"/* " + CommentSafe(failure) + u" */";
            ++totals.m_nFailing;
            keepRecord(again);
        }
        if (report) {
            report(number, record,
                   failure.empty() ? RerunOutcome::DONE : RerunOutcome::FAILED_AGAIN, failure);
        }
    }
    connection.EnableAutoCommit();
    return totals;
}

} // namespace odbcrun
