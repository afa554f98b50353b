#include "odbcrun/core/RerunLog.h"

#include "odbcrun/core/ErrorLog.h"

namespace odbcrun {

RerunTotals RerunRecords(Connection& connection, const std::vector<ErrorLogRecord>& records,
                         const std::atomic<int>& runState,
                         std::vector<ErrorLogRecord>& stillFailing, const RerunReport& report) {
    RerunTotals totals;
    stillFailing.clear();
    connection.DisableAutoCommit();
    for (size_t i = 0; i < records.size(); ++i) {
        const ErrorLogRecord& record = records[i];
        if (totals.m_bConnectionLost || runState.load() > 0) {
            stillFailing.push_back(record);
            ++totals.m_nFailing;
            continue;
        }
        std::u16string failure;
        if (connection.Execute(record.m_strStatement) != 0) {
            failure = connection.LastError();
            // The failed work is not kept: what still fails is rerun whole next time.
            connection.Commit();
        } else if (connection.Commit() != 0) {
            failure = connection.LastError();
        }
        if (!failure.empty() && connection.LostConnection()) {
            // The record failed for want of a server, not for itself: it stays as it was.
            totals.m_bConnectionLost = true;
            totals.m_strLostError = failure;
            stillFailing.push_back(record);
            ++totals.m_nFailing;
        } else if (failure.empty()) {
            ++totals.m_nDone;
        } else {
            ErrorLogRecord again = record;
            again.m_strMessage = u"/* " + CommentSafe(failure) + u" */";
            stillFailing.push_back(std::move(again));
            ++totals.m_nFailing;
        }
        if (report) {
            report(static_cast<int>(i + 1), record, failure);
        }
    }
    connection.EnableAutoCommit();
    return totals;
}

std::u16string RecordsText(const std::vector<ErrorLogRecord>& records) {
    std::u16string text;
    const std::u16string* header = nullptr;
    for (const ErrorLogRecord& record : records) {
        if (!record.m_strHeader.empty() && (!header || *header != record.m_strHeader)) {
            text += record.m_strHeader + u"\r\n";
        }
        header = &record.m_strHeader;
        text += record.m_strStatement + u"\r\n";
        if (!record.m_strMessage.empty()) {
            text += record.m_strMessage + u"\r\n";
        }
    }
    return text;
}

} // namespace odbcrun
