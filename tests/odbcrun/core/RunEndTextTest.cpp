#include "odbcrun/core/RunEndText.h"
#include "odbcrun/core/TextCodec.h"

#include <gtest/gtest.h>

namespace {

RunTotals Totals(RunEnd end, int entries, int notRun, int done, int errors, int notFound = 0,
                 int unreadable = 0) {
    RunTotals totals;
    totals.m_end = end;
    totals.m_nEntries = entries;
    totals.m_nNotRun = notRun;
    totals.m_nDone = done;
    totals.m_nErrors = errors;
    totals.m_nNotFound = notFound;
    totals.m_nUnreadable = unreadable;
    return totals;
}

TEST(RunEndText, SaysHowTheRunEndedAndHowFarItGot) {
    struct Case {
        RunTotals totals;
        std::u16string text;
    } cases[] = {
        {Totals(RUN_END_COMPLETED, 4, 0, 12, 0), u"Completed: 12 done, 0 errors in 4 entries"},
        {Totals(RUN_END_COMPLETED, 5, 0, 8, 2, 1),
         u"Completed: 8 done, 2 errors in 5 entries; 1 not found"},
        {Totals(RUN_END_COMPLETED, 0, 0, 0, 0), u"Completed: 0 done, 0 errors in 0 entries"},
        {Totals(RUN_END_STOPPED_BY_USER, 4, 2, 11950, 0),
         u"Stopped by you: 11950 done, 0 errors in 2 entries; 2 entries not run"},
        {Totals(RUN_END_CONNECTION_LOST, 3, 1, 1, 1, 0, 1),
         u"Connection lost: 1 done, 1 errors in 2 entries; 1 entries not run; 1 could not be "
         u"opened"},
        {Totals(RUN_END_STOPPED_BY_ERROR, 3, 1, 3, 1),
         u"Stopped by error: 3 done, 1 errors in 2 entries; 1 entries not run"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(RunEndText(c.totals), c.text) << ToUtf8(c.text);
    }
}

TEST(RunEndText, TheLostConnectionMessageNamesTheServersText) {
    RunTotals totals = Totals(RUN_END_CONNECTION_LOST, 3, 1, 1, 1);
    totals.m_strLostError = u"server closed the connection unexpectedly,08S01,0";
    EXPECT_EQ(ConnectionLostText(totals), u"The connection to the server was lost:\n"
                                          u"server closed the connection unexpectedly,08S01,0\n"
                                          u"The run has stopped; 1 entries were not run.");
    EXPECT_EQ(ErrorLogText(u"/home/u/qld_error.log"),
              u"Failed statements were logged to /home/u/qld_error.log");
}

} // namespace
