#include "ExecutionRunFakes.h"

#include <sys/stat.h>

#include <string>
#include <vector>

using Calls = std::vector<std::string>;

TEST_F(ExecutionRunTest, EmptyListShowsNoRowsAndFinishesAtOnce) {
    const RunTotals totals = Run();
    EXPECT_EQ(m_view.m_calls, (Calls{"started", "clear", "total 100", "finished"}));
    EXPECT_EQ(totals.m_nEntries, 0);
    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
    EXPECT_EQ(m_runState, RUN_STATE_IDLE);
}

#ifndef _WIN32 // FIFOs, /dev and file-size limits are POSIX's alone
// Entries that name no file, or no regular file, are never opened nor sent to the server:
// a NUL would cut the name short into another file's, a FIFO would block the run for ever
// (a script's reader, or a server asked for a BULK INSERT), a device never end.
TEST_F(ExecutionRunTest, InvalidEntriesAndWhatIsNoFileGetRowsOfTheirOwn) {
    WriteFile("one.sql", "insert a\n");
    ASSERT_EQ(mkfifo((m_dir / "pipe.sql").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo((m_dir / "pipe.bcp").c_str(), 0600), 0);
    m_list.m_arrScripts.push_back(std::u16string(u"one.sql\0junk", 12));
    AddEntry("pipe.sql");
    AddEntry("pipe.bcp");
    m_list.m_arrScripts.push_back(u"/dev/zero");
    m_bIgnoreErrors = true;

    const RunTotals totals = Run();

    EXPECT_EQ(m_view.Calls("insert"),
              (Calls{"insert 0 Invalid entry: one.sql\\0junk (holds a NUL byte)",
                     "insert 1 Not a regular file: pipe.sql (a FIFO (named pipe))",
                     "insert 2 Not a regular file: pipe.bcp (a FIFO (named pipe))",
                     "insert 3 Not a regular file: /dev/zero (a device)"}));
    EXPECT_TRUE(m_connection.m_calls.empty());
    EXPECT_EQ(totals.m_nInvalid, 1);
    EXPECT_EQ(totals.m_nUnreadable, 3);
    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
}
#endif

TEST_F(ExecutionRunTest, EveryOutcomeGetsItsRow) {
    WriteFile("ok.sql", "insert a\ngo\ninsert FAIL\ngo\ninsert c\n");
    WriteFile("Orders.bcp", "rows\n");
    std::filesystem::create_directory(m_dir / "folder.sql");
    AddEntry("ok.sql");
    AddEntry("gone.sql");
    AddEntry("Orders.bcp");
    AddEntry("folder.sql");
    m_bIgnoreErrors = true;

    const RunTotals totals = Run();

    const Calls rows = m_view.Calls("insert");
    // A folder can't be read as a script: it is not shown as a clean run.
    EXPECT_EQ(rows, (Calls{"insert 0 ok.sql...", "insert 1 File not found: 'gone.sql'",
                           "insert 2 Orders.bcp...",
                           "insert 3 Not a regular file: folder.sql (a folder)"}));
    const Calls updates = m_view.Calls("row");
    ASSERT_EQ(updates.size(), 2u);
    EXPECT_EQ(updates[0], "row 0 ok.sql|2|1");
    EXPECT_EQ(updates[1], "row 2 Orders.bcp|1|0");

    EXPECT_EQ(totals.m_nEntries, 4);
    EXPECT_EQ(totals.m_nDone, 3);
    EXPECT_EQ(totals.m_nErrors, 1);
    EXPECT_EQ(totals.m_nNotFound, 1);
    EXPECT_EQ(totals.m_nUnreadable, 1);
    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
}

TEST_F(ExecutionRunTest, MissingEntryInTheMiddleKeepsListOrderAndProgress) {
    WriteFile("a.sql", "select 1\n");
    WriteFile("c.sql", "select 3\n");
    AddEntry("a.sql");
    AddEntry("b.sql");
    AddEntry("c.sql");

    Run();

    EXPECT_EQ(
        m_view.m_calls,
        (Calls{"started", "clear", "insert 0 a.sql...", "file 0", "file 100", "row 0 a.sql|1|0",
               "total 33", "insert 1 File not found: 'b.sql'", "total 66", "insert 2 c.sql...",
               "file 0", "file 100", "row 2 c.sql|1|0", "total 100", "total 100", "finished"}));
    EXPECT_EQ(m_connection.m_calls,
              (Calls{"autocommit off", "exec select 1", "commit", "autocommit on", "autocommit off",
                     "exec select 3", "commit", "autocommit on"}));
}

TEST_F(ExecutionRunTest, ScriptRunsInCommittedBatchesAndDataFileInAutocommit) {
    WriteFile("s.sql", "create table t (a int)\ngo\ninsert into t values (1)\n"
                       "insert into t values (2)\nGO\n");
    WriteFile("t.bcp", "1\n");
    AddEntry("s.sql");
    AddEntry("t.bcp");
    AddEntry("s.sql"); // duplicates run twice

    const RunTotals totals = Run();

    const std::string bulk = "exec BULK INSERT dbo.[t]\r\n FROM '" + ToUtf8(PathOf("t.bcp")) +
                             "' WITH\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',"
                             "ROWTERMINATOR = '\\n')";
    const Calls script = {"autocommit off", "exec create table t (a int)", "commit",
                          "exec insert into t values (1)\r\ninsert into t values (2)", "commit",
                          // the text ends at the separator: only the closing commit follows
                          "commit", "autocommit on"};
    Calls expected = script;
    // The data file's statement commits in a transaction of its own.
    expected.insert(expected.end(), {"autocommit off", bulk, "commit", "autocommit on"});
    expected.insert(expected.end(), script.begin(), script.end());
    EXPECT_EQ(m_connection.m_calls, expected);
    EXPECT_EQ(totals.m_nDone, 5);
    EXPECT_EQ(m_view.Calls("row"),
              (Calls{"row 0 s.sql|2|0", "row 1 t.bcp|1|0", "row 2 s.sql|2|0"}));
}

TEST_F(ExecutionRunTest, RunStateIsRunningDuringTheRunAndIdleAfter) {
    WriteFile("a.sql", "select 1\n");
    AddEntry("a.sql");
    int seen = -2;
    m_connection.m_onExecute = [&](const std::u16string&) { seen = m_runState; };
    Run();
    EXPECT_EQ(seen, RUN_STATE_RUNNING);
    EXPECT_EQ(m_runState, RUN_STATE_IDLE);
}

TEST_F(ExecutionRunTest, StopDuringSecondOfThreeScripts) {
    WriteFile("one.sql", "select 1\n");
    WriteFile("two.sql", "select 21\ngo\nselect 22 -- stop here\ngo\nselect 23\ngo\n");
    WriteFile("three.sql", "select 3\n");
    AddEntry("one.sql");
    AddEntry("two.sql");
    AddEntry("three.sql");
    m_connection.m_onExecute = [&](const std::u16string& statement) {
        if (statement.find(u"stop here") != std::u16string::npos) {
            m_runState = RUN_STATE_STOP;
        }
    };

    const RunTotals totals = Run();

    // The batch being executed finishes with its commit; the rest of the script is
    // dropped, and switching autocommit back on ends the script.
    EXPECT_EQ(m_connection.m_calls,
              (Calls{"autocommit off", "exec select 1", "commit", "autocommit on", "autocommit off",
                     "exec select 21", "commit", "exec select 22 -- stop here", "commit",
                     "autocommit on"}));
    // The second row shows its counts so far and that it was stopped, the third entry is
    // listed as not run, and neither bar claims the run got further than it did.
    EXPECT_EQ(
        m_view.m_calls,
        (Calls{"started", "clear", "insert 0 one.sql...", "file 0", "file 100", "row 0 one.sql|1|0",
               "total 33", "insert 1 two.sql...", "file 0", "file 25", "file 75",
               "row 1 two.sql (stopped)|2|0", "insert 2 Not run: three.sql", "finished"}));
    EXPECT_EQ(totals.m_end, RUN_END_STOPPED_BY_USER);
    EXPECT_EQ(totals.m_nEntries, 3);
    EXPECT_EQ(totals.m_nNotRun, 1);
    EXPECT_EQ(totals.Reached(), 2);
    EXPECT_EQ(totals.m_nDone, 3);
    EXPECT_EQ(m_runState, RUN_STATE_IDLE);
}

TEST_F(ExecutionRunTest, StopWhileOnAMissingEntryEndsAfterItsProgress) {
    WriteFile("a.sql", "select 1\n");
    AddEntry("gone.sql");
    AddEntry("a.sql");
    // A stop that arrives between entries is seen after the entry's progress update.
    struct StoppingView : FakeView {
        std::atomic<int>* m_pRunState = nullptr;
        void InsertRow(int row, const std::u16string& message) override {
            FakeView::InsertRow(row, message);
            *m_pRunState = RUN_STATE_STOP;
        }
    } view;
    view.m_pRunState = &m_runState;

    const RunTotals totals =
        ExecuteScripts({&m_connection}, view, m_list, m_runState, m_bIgnoreErrors, m_strLogPath);

    EXPECT_EQ(view.m_calls, (Calls{"started", "clear", "insert 0 File not found: 'gone.sql'",
                                   "total 50", "insert 1 Not run: a.sql", "finished"}));
    EXPECT_TRUE(m_connection.m_calls.empty());
    EXPECT_EQ(totals.m_end, RUN_END_STOPPED_BY_USER);
    EXPECT_EQ(totals.m_nNotRun, 1);
}

TEST_F(ExecutionRunTest, AStopDuringTheLastStatementOfTheLastEntryStopsNothing) {
    WriteFile("a.sql", "select 1\n");
    AddEntry("a.sql");
    m_connection.m_onExecute = [&](const std::u16string&) { m_runState = RUN_STATE_STOP; };

    const RunTotals totals = Run();

    EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|0"}));
    EXPECT_EQ(m_view.Calls("total"), (Calls{"total 100", "total 100"}));
}

TEST_F(ExecutionRunTest, FileProgressMovesEveryTenThousandCharacters) {
    // 30000 characters in lines of 100 (99 letters and a line feed).
    std::string text;
    for (int i = 0; i < 300; ++i) {
        text += std::string(99, 'x') + "\n";
    }
    WriteFile("big.sql", text);
    AddEntry("big.sql");
    Run();
    EXPECT_EQ(m_view.Calls("file"),
              (Calls{"file 0", "file 33", "file 66", "file 100", "file 100"}));
}
