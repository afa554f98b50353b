/*
 * Checks the batch-mode text helpers against exact strings: entry count lines, singular and plural
 * wording, the line that ends a run, the progress line with its rate and time left, and the first
 * line taken from a statement. Each case uses fixed numbers and durations, so every expected line
 * can be worked out by hand.
 */
#include "odbcrun/cli/BatchText.h"

#include <gtest/gtest.h>

using namespace odbcrun;
using std::chrono::milliseconds;

TEST(BatchText, CountsNameWhatTheyCountInTheRightNumber) {
    // One takes the singular, and zero takes the plural just as two does.
    EXPECT_EQ(EntryCountsLine("a.sql", 1, 1), "a.sql: 1 batch done, 1 failed");
    EXPECT_EQ(EntryCountsLine("a.sql", 0, 0), "a.sql: 0 batches done, 0 failed");
    EXPECT_EQ(Counted(1, "entry", "entries"), "1 entry");
    EXPECT_EQ(Counted(2, "entry", "entries"), "2 entries");
}

TEST(BatchText, TheEndLineSaysHowWhoAndHowLong) {
    RunTotals completed;
    completed.m_nEntries = 1;
    completed.m_nDone = 5;
    completed.m_nErrors = 1;
    completed.m_nNotFound = 1;
    RunTotals stopped;
    stopped.m_nEntries = 4;
    stopped.m_nNotRun = 2;
    stopped.m_nDone = 1;
    // The entry count shown is m_nEntries less m_nNotRun: here 4 - 2 gives "in 2 entries". In the
    // completed case, the one entry not found is still counted as "in 1 entry".
    stopped.m_end = RUN_END_STOPPED_BY_USER;
    RunTotals lost = stopped;
    lost.m_end = RUN_END_CONNECTION_LOST;
    RunTotals byError = stopped;
    byError.m_end = RUN_END_STOPPED_BY_ERROR;
    // The extra counts follow "not run" in a fixed order, invalid first and then the ones that
    // could not be opened. A duration of 2100 ms reads "2.1 s".
    byError.m_nUnreadable = 1;
    byError.m_nInvalid = 2;
    const struct {
        const RunTotals& totals;
        const char* stopper;
        const char* line;
    } cases[] = {
        {completed, "you",
         "Completed: 5 batches done, 1 failed, in 1 entry; 1 not found; took 2.1 s"},
        {stopped, "you",
         "Stopped by you: 1 batch done, 0 failed, in 2 entries; 2 not run; took 2.1 s"},
        {stopped, "SIGTERM",
         "Stopped by SIGTERM: 1 batch done, 0 failed, in 2 entries; 2 not run; took 2.1 s"},
        {lost, "you",
         "Connection lost: 1 batch done, 0 failed, in 2 entries; 2 not run; took 2.1 s"},
        {byError, "you",
         "Stopped by error: 1 batch done, 0 failed, in 2 entries; 2 not run; 2 invalid; 1 "
         "could not be opened; took 2.1 s"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(RunEndLine(c.totals, c.stopper, milliseconds(2100)), c.line);
}

TEST(BatchText, ProgressTellsRateAndTimeLeftOnceThereIsSomethingToGoBy) {
    EXPECT_EQ(ProgressLine(40, 0, 0, milliseconds(0)), "Current file 40%, whole database 0%");
    // Three batches in 2000 ms give 1.5 batches/s. With no batches sent, as in the case above, no
    // rate is shown.
    EXPECT_EQ(ProgressLine(40, 0, 3, milliseconds(2000)),
              "Current file 40%, whole database 0%, 1.5 batches/s");
    // 100 batches in 60 s is 1.67, shown as 1.7. At 50% of the database, the time left equals the
    // time taken, 60 s, shown as "1 min 00 s". At 100% no time left is shown.
    EXPECT_EQ(ProgressLine(10, 50, 100, milliseconds(60'000)),
              "Current file 10%, whole database 50%, 1.7 batches/s, about 1 min 00 s left");
    EXPECT_EQ(ProgressLine(100, 100, 100, milliseconds(60'000)),
              "Current file 100%, whole database 100%, 1.7 batches/s");
}

// Blank lines and the spaces around the text are skipped, and both CRLF and LF end the line. 100
// characters are cut to 80 followed by "...". UTF-16 input comes out as UTF-8 bytes.
TEST(BatchText, FirstLineIsTheFirstWithTextCutToALine) {
    const struct {
        std::u16string text;
        std::string line;
    } cases[] = {
        {u"select 1;\r\nselect 2;", "select 1;"},
        {u"\r\n\t  \n  update t set a = 1  \t\r\nwhere b", "update t set a = 1"},
        {u"", ""},
        {u" \r\n ", ""},
        {std::u16string(100, u'x'), std::string(80, 'x') + "..."},
        {u"caf\u00e9", "caf\xc3\xa9"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(FirstLine(c.text), c.line);
    // An npos limit lifts the 80-character cut, but the line still ends at the newline.
    EXPECT_EQ(FirstLine(std::u16string(100, u'x') + u"\nmore", std::u16string::npos),
              std::string(100, 'x'));
}
