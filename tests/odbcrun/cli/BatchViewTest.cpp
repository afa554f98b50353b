/*
 * Drives BatchView directly on string streams. Row text reaches standard output as result lines.
 * Progress and messages go to standard error, and on a terminal the progress line is redrawn in
 * place with a carriage return and erase-line. Failed batches are reported according to the
 * verbosity. Losing the output asks the run to stop. The optional constructor arguments are, in
 * order, the verbosity, a shared run state and a clock to read.
 */
#include "odbcrun/cli/BatchView.h"

#include <gtest/gtest.h>

#include "odbcrun/core/run/ExecutionRun.h"

#include <atomic>
#include <chrono>
#include <sstream>

using namespace odbcrun;

TEST(BatchView, RowsBecomeLinesOnceFinal) {
    std::ostringstream out, err;
    // The third argument is true only in the terminal tests below.
    BatchView view(out, err, false);
    view.RunStarted();
    view.DeleteAllRows();
    view.InsertRow(0, u"a.sql...");
    // A row still ending in "..." is not yet final, so nothing is written.
    EXPECT_EQ(out.str(), ""); // still running
    // Counts of "3" and "1" become "3 batches done, 1 failed". Rows with no counts, whether never
    // set or set with empty strings, are printed as their text alone.
    view.SetRow(0, u"a.sql", u"3", u"1");
    view.InsertRow(1, u"File not found: b.sql");
    view.InsertRow(2, u"c.sql...");
    view.SetRow(2, u"Could not open: c.sql", u"", u"");
    view.InsertRow(3, u"d.sql...");
    view.SetRow(3, u"d.sql (connection lost)", u"1", u"1");
    view.InsertRow(4, u"Not run: e.sql");
    view.RunFinished();
    EXPECT_EQ(out.str(), "a.sql: 3 batches done, 1 failed\n"
                         "File not found: b.sql\n"
                         "Could not open: c.sql\n"
                         "d.sql (connection lost): 1 batch done, 1 failed\n"
                         "Not run: e.sql\n");
}

TEST(BatchView, MessagesAndProgressGoToStandardError) {
    std::ostringstream out, err;
    BatchView view(out, err, false);
    // Off a terminal, file progress writes nothing. The total is printed as "progress: 50%" only
    // once, although it is set twice.
    view.SetFileProgress(40);
    view.SetTotalProgress(50);
    view.SetTotalProgress(50);
    // The message box is written to standard error as "title: text" and is answered OK without
    // waiting.
    EXPECT_EQ(view.MessageBox(u"Could not open or create log file:\n/x\nError code 2", u"Error",
                              RunView::ICON_STOP, RunView::BUTTONS_OK),
              RunView::ANSWER_OK);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "progress: 50%\nError: Could not open or create log file:\n/x\nError "
                         "code 2\n");
    // Never asked in batch mode; should it be, the statement is given up and stays ignored.
    std::u16string statement = u"select 1";
    // Ignoring the error means the run continues. The statement is left unchanged.
    const RunView::StatementErrorAnswer answer = view.AskStatementError(statement, u"e");
    EXPECT_FALSE(answer.m_bRerun);
    EXPECT_TRUE(answer.m_bIgnoreErrors);
    EXPECT_EQ(statement, u"select 1");
}

TEST(BatchView, OnATerminalProgressIsRedrawnInPlaceAndClearedForOutput) {
    std::ostringstream out, err;
    // A clock that stands still: no rate and no time left to tell.
    const auto now = std::chrono::steady_clock::now();
    // The clock returns the same instant every time, so no time passes and no rate can be worked
    // out.
    BatchView view(out, err, true, BatchOptions::VERBOSITY_NORMAL, nullptr, [now] { return now; });
    view.InsertRow(0, u"a.sql...");
    view.SetFileProgress(33);
    // A repeated value doesn't redraw the line.
    view.SetFileProgress(33);
    view.SetFileProgress(100);
    // The progress line is erased before the result goes to standard output. The line is drawn
    // again on the next update and erased once more when the run finishes.
    view.SetRow(0, u"a.sql", u"1", u"0");
    view.SetTotalProgress(100);
    view.RunFinished();
    EXPECT_EQ(err.str(), "\r\033[KCurrent file 33%, whole database 0%"
                         "\r\033[KCurrent file 100%, whole database 0%"
                         "\r\033[K"
                         "\r\033[KCurrent file 100%, whole database 100%"
                         "\r\033[K");
    EXPECT_EQ(out.str(), "a.sql: 1 batch done, 0 failed\n");
}

TEST(BatchView, OnATerminalProgressTellsTheRateAndTheTimeLeft) {
    std::ostringstream out, err;
    auto now = std::chrono::steady_clock::now();
    // The clock is captured by reference, so moving now forward below moves the view's time too.
    BatchView view(out, err, true, BatchOptions::VERBOSITY_NORMAL, nullptr, [&now] { return now; });
    view.RunStarted();
    for (int i = 0; i < 30; ++i)
        view.BatchSent();
    now += std::chrono::seconds(10);
    // 30 batches in 10 s give 3.0 batches/s. Reaching 25% in 10 s leaves 75% still to do, which at
    // that pace is 30 s.
    view.SetTotalProgress(25);
    EXPECT_EQ(err.str(), "\r\033[KCurrent file 0%, whole database 25%, 3.0 batches/s, about "
                         "30.0 s left");
}

TEST(BatchView, EachFailedBatchIsToldWithItsEntryAndTheServersReason) {
    const std::u16string statement =
        u"\r\n  insert into t values (1);\r\ninsert into t values (2);";
    const std::u16string error = u"ERROR: duplicate key,23505,1\nDETAIL: Key (a)=(1)";
    const struct {
        BatchOptions::Verbosity verbosity;
        std::string told;
    } cases[] = {
        {BatchOptions::VERBOSITY_QUIET, ""},
        {BatchOptions::VERBOSITY_NORMAL,
         "odbcrun: a.sql: insert into t values (1);: ERROR: duplicate key,23505,1\n"},
        {BatchOptions::VERBOSITY_VERBOSE,
         "odbcrun: a.sql: insert into t values (1);: ERROR: duplicate key,23505,1\n"
         "\r\n  insert into t values (1);\r\ninsert into t values (2);\n"},
    };
    for (const auto& c : cases) {
        std::ostringstream out, err;
        BatchView view(out, err, false, c.verbosity);
        // The failure names its own entry, not the one that started last.
        view.InsertRow(0, u"a.sql...");
        view.InsertRow(1, u"b.sql...");
        // Index 0 names a.sql, although b.sql was inserted last. The reason is only the first line
        // of the error, so DETAIL is dropped. The statement is shown by its first line with text,
        // and in verbose mode it is repeated in full as it stands.
        view.BatchFailed(0, statement, error);
        EXPECT_EQ(err.str(), c.told) << c.verbosity;
        EXPECT_EQ(out.str(), "");
    }
}

TEST(BatchView, AClosedOutputAsksTheRunToStopOnce) {
    std::ostringstream out, err;
    std::atomic<int> runState{RUN_STATE_RUNNING};
    // The view gets the run's shared state, so that it can ask for a stop.
    BatchView view(out, err, false, BatchOptions::VERBOSITY_NORMAL, &runState);
    view.InsertRow(0, u"File not found: a.sql");
    EXPECT_FALSE(view.OutputLost());
    EXPECT_EQ(runState, RUN_STATE_RUNNING);
    // The badbit stands for a closed output. The next row written notices it.
    out.setstate(std::ios::badbit);
    view.InsertRow(1, u"File not found: b.sql");
    EXPECT_TRUE(view.OutputLost());
    EXPECT_EQ(runState, RUN_STATE_STOP);
    // A stop for another reason keeps its own.
    runState = RUN_STATE_CONNECTION_LOST;
    view.InsertRow(2, u"Not run: c.sql");
    EXPECT_EQ(runState, RUN_STATE_CONNECTION_LOST);
}
