/*
 * Builds the end-of-run texts from a RunTotals: one summary line, the error log lines, the lost
 * connection message and the journal's end word.
 */
#include "odbcrun/core/run/RunEndText.h"

namespace odbcrun {

namespace {

// std::to_string gives only ASCII digits and a minus sign, so widening each char to char16_t is
// exact.
std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

const char16_t* Opening(RunEnd end) {
    switch (end) {
    case RUN_END_STOPPED_BY_USER:
        return u"Stopped by you: ";
    case RUN_END_CONNECTION_LOST:
        return u"Connection lost: ";
    case RUN_END_STOPPED_BY_ERROR:
        return u"Stopped by error: ";
    case RUN_END_COMPLETED:
        break;
    }
    // RUN_END_COMPLETED breaks out of the switch and shares this return with any value outside the
    // enum.
    return u"Completed: ";
}

} // namespace

// Example: 10 entries with 3 not run, ended by a stop, reads "Stopped by you: D done, E errors in
// 7 entries; 3 entries not run".
std::u16string RunEndText(const RunTotals& totals) {
    std::u16string text = Opening(totals.m_end) + Decimal(totals.m_nDone) + u" done, " +
                          Decimal(totals.m_nErrors) + u" errors in " + Decimal(totals.Reached()) +
                          u" entries";
    // The count of entries not run appears only when the run ended early.
    if (totals.Stopped())
        text += u"; " + Decimal(totals.m_nNotRun) + u" entries not run";
    if (totals.m_nNotFound > 0)
        text += u"; " + Decimal(totals.m_nNotFound) + u" not found";
    if (totals.m_nInvalid > 0)
        text += u"; " + Decimal(totals.m_nInvalid) + u" invalid";
    if (totals.m_nUnreadable > 0)
        text += u"; " + Decimal(totals.m_nUnreadable) + u" could not be opened";
    return text;
}

std::u16string ErrorLogText(const std::u16string& fullPath) {
    return u"Failed statements were logged to " + fullPath;
}

std::u16string ErrorLogEndText(const RunTotals& totals, const std::u16string& fullPath) {
    std::u16string text;
    if (totals.m_nLogged > 0)
        text = ErrorLogText(fullPath);
    if (totals.m_nNotLogged > 0) {
        // The newline separates the two parts only when both are present.
        if (!text.empty())
            text += u"\n";
        text += Decimal(totals.m_nNotLogged) + u" failed statements could not be written to the " +
                u"error log " + fullPath + u": " + totals.m_strLogProblem;
    }
    return text;
}

std::u16string ConnectionLostText(const RunTotals& totals) {
    return u"The connection to the server was lost:\n" + totals.m_strLostError +
           u"\nThe run has stopped; " + Decimal(totals.m_nNotRun) + u" entries were not run.";
}

const char* JournalEndWord(RunEnd end) {
    switch (end) {
    case RUN_END_STOPPED_BY_USER:
        return "stopped";
    case RUN_END_CONNECTION_LOST:
        return "connection-lost";
    case RUN_END_STOPPED_BY_ERROR:
        return "stopped-by-error";
    case RUN_END_COMPLETED:
        break;
    }
    // Like Opening, COMPLETED and any unlisted value end up here.
    return "completed";
}

} // namespace odbcrun
