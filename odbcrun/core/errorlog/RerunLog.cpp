/*
 * Sends an error log's records one transaction each, numbered from 1 in read order, each statement
 * followed by its mark and a commit, with autocommit off for the whole walk. Before each record,
 * the totals' flags and runState decide whether it is still sent. Once a connection is lost, a
 * mark fails or is unknown, a keep fails or a stop is asked for, the remaining records are only
 * kept unchanged. That way the rewritten log still holds every unfinished record.
 */
#include "odbcrun/core/errorlog/RerunLog.h"

#include "odbcrun/core/errorlog/ErrorLog.h"
#include "odbcrun/core/journal/TableJournal.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>

namespace odbcrun {

RerunTotals RerunRecords(Connection& connection, RerunJournal& journal, ErrorLogReader& reader,
                         const std::atomic<int>& runState, const RerunKeep& keep,
                         const RerunReport& report) {
    RerunTotals totals;
    connection.DisableAutoCommit();
    ErrorLogRecord record;
    uint64_t number = 0;
    while (reader.Next(record)) {
        ++number;
        ++totals.m_nRecords;
        // After the first failed keep, no record is handed to keep again, and that flag also stops
        // all further sending.
        auto keepRecord = [&](const ErrorLogRecord& kept) {
            if (!totals.m_bKeepFailed && !keep(kept)) {
                totals.m_bKeepFailed = true;
            }
        };
        // These records still take a number, so the numbers match the journal's on every try.
        if (!record.m_strLeftToResume.empty()) {
            ++totals.m_nLeftToResume;
            keepRecord(record);
            if (report) {
                report(number, record, RerunOutcome::LEFT_TO_RESUME, u"");
            }
            continue;
        }
        bool known = true;
        const bool stopped = totals.m_bConnectionLost || totals.m_bNotMarked || totals.m_bUnknown ||
                             totals.m_bKeepFailed || runState.load() > 0;
        // The journal is asked only while nothing has stopped the rerun.
        const bool committed = !stopped && journal.Committed(number, known);
        if (stopped || !known) {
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
            connection.Execute(u"rollback");
            totals.m_bNotMarked = true;
        } else if (connection.Commit() != 0) {
            failure = connection.LastError();
        }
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
            // The kept copy carries the failure as a comment in place of its message, while report
            // still gets the record as it was read.
            again.m_strMessage = u"/* " + CommentSafe(failure) + u" */";
            ++totals.m_nFailing;
            keepRecord(again);
        }
        if (report) {
            report(number, record,
                   failure.empty() ? RerunOutcome::DONE : RerunOutcome::FAILED_AGAIN, failure);
        }
    }
    // Autocommit is turned back on once the reader has no more records.
    connection.EnableAutoCommit();
    return totals;
}

} // namespace odbcrun
