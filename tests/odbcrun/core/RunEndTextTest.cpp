/*
 * Checks the texts shown when a run ends: the one-line summary built from RunTotals, the
 * lost-connection notice and the lines naming the error log. Each expected string is written out
 * in full, so the wording, the order of clauses and the counts are all pinned.
 */
#include "odbcrun/core/run/RunEndText.h"
#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

// Fills the counts a summary reads. notFound and unreadable default to zero, and every other field
// keeps its default.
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
    // The entry count shown is entries minus not run, so 4 and 2 give "in 2 entries". The not-run,
    // not-found and could-not-be-opened clauses appear only when their count is not zero, and no
    // count makes its noun singular.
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
        // The text is also streamed as UTF-8 so that a mismatch shows readably.
        EXPECT_EQ(RunEndText(c.totals), c.text) << ToUtf8(c.text);
    }
}

TEST(RunEndText, TheLostConnectionMessageNamesTheServersText) {
    RunTotals totals = Totals(RUN_END_CONNECTION_LOST, 3, 1, 1, 1);
    // The server's message is quoted as is, on its own line, and the not-run count follows it.
    totals.m_strLostError = u"server closed the connection unexpectedly,08S01,0";
    EXPECT_EQ(ConnectionLostText(totals), u"The connection to the server was lost:\n"
                                          u"server closed the connection unexpectedly,08S01,0\n"
                                          u"The run has stopped; 1 entries were not run.");
    EXPECT_EQ(ErrorLogText(u"/home/u/qld_error.log"),
              u"Failed statements were logged to /home/u/qld_error.log");
}

// The end names the log only for what reached it; what didn't is counted with the reason.
TEST(RunEndText, TheLogIsNamedOnlyForWhatReachedIt) {
    // Default totals have nothing logged and nothing unlogged, so no log line is produced.
    RunTotals totals;
    EXPECT_EQ(ErrorLogEndText(totals, u"/l.log"), u"");
    totals.m_nLogged = 2;
    EXPECT_EQ(ErrorLogEndText(totals, u"/l.log"), u"Failed statements were logged to /l.log");
    totals.m_nNotLogged = 3;
    totals.m_strLogProblem = u"No space left on device";
    EXPECT_EQ(ErrorLogEndText(totals, u"/l.log"),
              u"Failed statements were logged to /l.log\n3 failed statements could not be "
              u"written to the error log /l.log: No space left on device");
    totals.m_nLogged = 0;
    EXPECT_EQ(ErrorLogEndText(totals, u"/l.log"),
              u"3 failed statements could not be written to the error log /l.log: No space left "
              u"on device");
    // Default totals end as completed. An invalid count adds its own clause, while the log counts
    // leave the summary unchanged.
    totals.m_nInvalid = 1;
    EXPECT_EQ(RunEndText(totals), u"Completed: 0 done, 0 errors in 0 entries; 1 invalid");
}

} // namespace
