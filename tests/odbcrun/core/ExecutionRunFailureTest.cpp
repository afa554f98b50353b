#include "ExecutionRunFakes.h"

#include <algorithm>
#include <string>
#include <vector>

using Calls = std::vector<std::string>;

namespace {
const std::u16string kFailError = u"bad: insert FAIL,42000,102";

// A one-line batch a lost connection cut short, as the log leaves it to --resume.
std::u16string LeftToResume(const std::u16string& statement, const std::u16string& error) {
    return u"/* ===== Left to --resume: connection lost; not rerun from this log ===== */\r\n-- " +
           statement + u"\r\n/* " + error + u" */\r\n";
}
} // namespace

TEST_F(ExecutionRunTest, IgnoredFailureIsCountedAndLoggedWithoutAsking) {
    WriteFile("a.sql", "insert FAIL\ngo\nselect 2\n");
    AddEntry("a.sql");
    m_bIgnoreErrors = true;

    const RunTotals totals = Run();

    EXPECT_TRUE(m_view.Calls("ask").empty());
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|1"}));
    EXPECT_EQ(totals.m_nErrors, 1);
    EXPECT_EQ(LogText(), Header("a.sql") + Record(u"insert FAIL", kFailError));
}

TEST_F(ExecutionRunTest, CorrectedStatementRerunsAndCountsAsDone) {
    WriteFile("a.sql", "insert FAIL\n");
    AddEntry("a.sql");
    m_view.m_replies = {{u"insert fixed", true, false}};

    Run();

    EXPECT_EQ(m_view.Calls("ask"), (Calls{"ask insert FAIL / bad: insert FAIL,42000,102"}));
    EXPECT_EQ(m_connection.m_calls, (Calls{"autocommit off", "exec insert FAIL",
                                           "exec insert fixed", "commit", "autocommit on"}));
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|0"}));
    EXPECT_EQ(LogText(), u"");
}

TEST_F(ExecutionRunTest, GivingUpAfterTwoRerunsLogsTheLastEdit) {
    WriteFile("a.sql", "insert FAIL\n");
    AddEntry("a.sql");
    m_view.m_replies = {{u"insert FAIL 2", true, false}, {u"insert FAIL 3", true, false}};

    Run();

    EXPECT_EQ(m_view.Calls("ask").size(), 3u);
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|0|1"}));
    EXPECT_EQ(LogText(),
              Header("a.sql") + Record(u"insert FAIL 3", u"bad: insert FAIL 3,42000,102"));
    EXPECT_FALSE(m_bIgnoreErrors);
}

TEST_F(ExecutionRunTest, TickedBoxRerunsOnceThenLogsEveryLaterFailure) {
    WriteFile("a.sql", "insert FAIL\ngo\ninsert FAIL b\n");
    WriteFile("b.sql", "insert FAIL c\n");
    AddEntry("a.sql");
    AddEntry("b.sql");
    m_view.m_replies = {{u"insert FAIL again", true, true}};

    const RunTotals totals = Run();

    EXPECT_EQ(m_view.Calls("ask").size(), 1u);
    EXPECT_TRUE(m_bIgnoreErrors);
    EXPECT_EQ(totals.m_nErrors, 3);
    EXPECT_EQ(LogText(),
              Header("a.sql") + Record(u"insert FAIL again", u"bad: insert FAIL again,42000,102") +
                  Record(u"insert FAIL b", u"bad: insert FAIL b,42000,102") + Header("b.sql") +
                  Record(u"insert FAIL c", u"bad: insert FAIL c,42000,102"));
}

TEST_F(ExecutionRunTest, UntickedBoxClearsIgnoreErrorsSetDuringTheRun) {
    WriteFile("a.sql", "insert FAIL\ngo\ninsert FAIL b\n");
    AddEntry("a.sql");
    // Give up with the box ticked; nothing more is asked in this run.
    m_view.m_replies = {{u"", false, true}};
    Run();
    EXPECT_EQ(m_view.Calls("ask").size(), 1u);
    EXPECT_TRUE(m_bIgnoreErrors);

    // A dialog closed with the box unticked clears the flag again.
    m_bIgnoreErrors = false;
    m_view.m_calls.clear();
    m_view.m_replies = {{u"", false, false}, {u"", false, false}};
    Run();
    EXPECT_EQ(m_view.Calls("ask").size(), 2u);
    EXPECT_FALSE(m_bIgnoreErrors);
}

// A data file's failure stands under a header of its own, not under the script before it.
TEST_F(ExecutionRunTest, FailingDataFileLogsUnderItsOwnHeader) {
    WriteFile("FAIL.bcp", "1\n");
    AddEntry("FAIL.bcp");
    m_bIgnoreErrors = true;

    Run();

    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 FAIL.bcp|0|1"}));
    // In a transaction of its own; its failure is logged without a script's header.
    ASSERT_EQ(m_connection.m_calls.size(), 4u);
    const std::u16string statement = u"BULK INSERT dbo.[FAIL]\r\n FROM '" + PathOf("FAIL.bcp") +
                                     u"' WITH\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE="
                                     u"'widechar',ROWTERMINATOR = '\\n')";
    EXPECT_EQ(m_connection.m_calls[1], "exec " + ToUtf8(statement));
    EXPECT_EQ(LogText(),
              Header("FAIL.bcp") + Record(statement, u"bad: BULK INSERT dbo.[FAI,42000,102"));
}

// A refused commit loses what its batch did: the batch counts as one error instead of a
// success, logged once. A batch that failed already is not counted or logged again, and
// the closing commit, with nothing pending, is no error at all. Every non-zero result is a
// refusal, whatever its value.
TEST_F(ExecutionRunTest, RefusedCommitCountsEachBatchOnce) {
    struct Case {
        const char* script;
        const char* row;
        std::u16string log;
    };
    const std::u16string refused = u"commit refused,40001,1205";
    const Case cases[] = {
        {"insert one\ngo\n", "row 0 a.sql|0|1", Header("a.sql") + Record(u"insert one", refused)},
        {"insert FAIL\ngo\n", "row 0 a.sql|0|1",
         Header("a.sql") + Record(u"insert FAIL", kFailError)},
        {"insert one\ngo\ninsert FAIL\ngo\ninsert three\n", "row 0 a.sql|0|3",
         Header("a.sql") + Record(u"insert one", refused) + Record(u"insert FAIL", kFailError) +
             Record(u"insert three", refused)},
        {"", "row 0 a.sql|0|0", u""},
    };
    for (const int refusal : {-1, 1}) {
        for (const Case& c : cases) {
            std::filesystem::remove(m_dir / "qld_error.log");
            m_view.m_calls.clear();
            m_list.m_arrScripts.clear();
            WriteFile("a.sql", c.script);
            AddEntry("a.sql");
            m_connection.m_nCommitResult = refusal;
            m_bIgnoreErrors = true;

            const RunTotals totals = Run();

            EXPECT_EQ(m_view.Calls("row"), Calls{c.row}) << c.script << refusal;
            EXPECT_EQ(LogText(), c.log) << c.script << refusal;
            EXPECT_EQ(totals.m_nLogged,
                      static_cast<int>(std::count(c.log.begin(), c.log.end(), u'\n')) / 2)
                << c.script << refusal;
            EXPECT_EQ(totals.m_end, RUN_END_COMPLETED);
        }
    }
}

// The connection breaks in the second batch of the second of three scripts, with errors
// not ignored: the batch is counted and logged once, no dialog is shown, the script's row
// says so with its counts, the third entry is not run, and the bars stop where the run did.
TEST_F(ExecutionRunTest, LostConnectionStopsTheRunAtOnce) {
    WriteFile("one.sql", "select 1\n");
    WriteFile("two.sql", "select 21\ngo\nselect 22 -- dies\ngo\nselect 23\ngo\n");
    WriteFile("three.sql", "select 3\n");
    AddEntry("one.sql");
    AddEntry("two.sql");
    AddEntry("three.sql");
    m_connection.m_onExecute = [&](const std::u16string& statement) {
        if (statement.find(u"dies") != std::u16string::npos) {
            m_connection.m_bLost = true;
        }
    };
    m_view.m_replies = {{u"never asked", true, false}};

    const RunTotals totals = Run();

    EXPECT_TRUE(m_view.Calls("ask").empty());
    EXPECT_TRUE(m_view.Calls("box").empty());
    EXPECT_EQ(
        m_connection.m_calls,
        (Calls{"autocommit off", "exec select 1", "commit", "autocommit on", "autocommit off",
               "exec select 21", "commit", "exec select 22 -- dies", "commit", "autocommit on"}));
    EXPECT_EQ(m_view.Calls("row"),
              (Calls{"row 0 one.sql|1|0", "row 1 two.sql (connection lost)|1|1"}));
    EXPECT_EQ(m_view.Calls("insert 2"), (Calls{"insert 2 Not run: three.sql"}));
    EXPECT_EQ(m_view.Calls("total"), (Calls{"total 33"}));
    // "Current file" moved with each of two.sql's batches and stays at the one that died.
    EXPECT_EQ(m_view.Calls("file"), (Calls{"file 0", "file 100", "file 0", "file 27", "file 72"}));
    EXPECT_EQ(LogText(),
              Header("two.sql") + LeftToResume(u"select 22 -- dies", FakeConnection::kLostError));
    EXPECT_EQ(totals.m_end, RUN_END_CONNECTION_LOST);
    EXPECT_EQ(totals.m_strLostError, FakeConnection::kLostError);
    EXPECT_EQ(totals.m_nErrors, 1);
    EXPECT_EQ(totals.m_nLogged, 1);
    EXPECT_EQ(totals.m_nNotRun, 1);
    EXPECT_EQ(m_runState, RUN_STATE_IDLE);
}

// A batch that ran, then a commit that finds the connection gone: the batch's work is
// lost, so it is the error; and a connection already gone when a script begins stops
// the run before any statement, without the autocommit message.
TEST_F(ExecutionRunTest, LostConnectionAtACommitOrBeforeAScript) {
    WriteFile("a.sql", "insert one\ngo\ninsert two\n");
    WriteFile("b.sql", "insert three\n");
    AddEntry("a.sql");
    AddEntry("b.sql");
    m_connection.m_onCommit = [&] { m_connection.m_bLost = true; };
    RunTotals totals = Run();
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql (connection lost)|0|1"}));
    EXPECT_EQ(LogText(), Header("a.sql") + LeftToResume(u"insert one", FakeConnection::kLostError));
    EXPECT_EQ(totals.m_end, RUN_END_CONNECTION_LOST);

    m_view.m_calls.clear();
    m_connection.m_calls.clear();
    totals = Run();
    EXPECT_EQ(m_connection.m_calls, (Calls{"autocommit off", "autocommit on"}));
    EXPECT_TRUE(m_view.Calls("box").empty());
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql (connection lost)|0|0"}));
    EXPECT_EQ(m_view.Calls("insert 1"), (Calls{"insert 1 Not run: b.sql"}));
    EXPECT_EQ(totals.m_end, RUN_END_CONNECTION_LOST);
    EXPECT_EQ(totals.m_nErrors, 0);
}

TEST_F(ExecutionRunTest, AutocommitThatCannotBeSwitchedOffIsShownAndTheScriptRuns) {
    WriteFile("a.sql", "select 1\n");
    AddEntry("a.sql");
    m_connection.m_nDisableResult = 1;

    Run();

    EXPECT_EQ(m_view.Calls("box"),
              (Calls{"box SetAutoCommitOff icon1 buttons0: cannot switch,HY011,0"}));
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|0"}));
}

TEST_F(ExecutionRunTest, EmptyLogPathCountsButWritesNothing) {
    WriteFile("a.sql", "insert FAIL\n");
    AddEntry("a.sql");
    m_bIgnoreErrors = true;
    m_strLogPath.clear();

    const RunTotals totals = Run();

    EXPECT_EQ(totals.m_nErrors, 1);
    EXPECT_TRUE(m_view.Calls("box").empty());
    EXPECT_FALSE(std::filesystem::exists(m_dir / "qld_error.log"));
}

// However many records are lost, the user is told once; the end of the run has the count
// and the reason, and never says they were logged.
TEST_F(ExecutionRunTest, LogThatCannotBeOpenedIsToldOnceAndTheRunGoesOn) {
    WriteFile("a.sql", "insert FAIL\ngo\ninsert FAIL b\ngo\nselect 3\n");
    AddEntry("a.sql");
    m_bIgnoreErrors = true;
    m_strLogPath = FromUtf8((m_dir / "no-such-folder" / "err.log").string());

    const RunTotals totals = Run();

    const Calls boxes = m_view.Calls("box");
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].rfind("box Error icon3 buttons0: Could not open or create log file:\n", 0),
              0u)
        << boxes[0];
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|2"}));
    EXPECT_EQ(totals.m_nLogged, 0);
    EXPECT_EQ(totals.m_nNotLogged, 2);
    EXPECT_EQ(totals.m_strLogProblem, u"No such file or directory");
}

TEST_F(ExecutionRunTest, EachRunOfAScriptGetsItsOwnHeader) {
    WriteFile("a.sql", "insert FAIL\n");
    AddEntry("a.sql");
    m_bIgnoreErrors = true;
    Run();
    Run();
    const std::u16string once = Header("a.sql") + Record(u"insert FAIL", kFailError);
    EXPECT_EQ(LogText(), once + once);
}

// Whether a failed batch was cancelled is read from its failure's fields, not its words: a
// failure that names who cancelled it is left to --resume, one that only reads like a
// cancel is a record of its own.
TEST_F(ExecutionRunTest, ACancelledBatchIsToldByItsFailuresFields) {
    class Cancelling : public FakeConnection {
    public:
        int Execute(const Batch& batch) override {
            const int rc = FakeConnection::Execute(batch);
            if (rc != 0 && batch.m_strText.find(u"CANCEL") != std::u16string::npos)
                m_outcome.m_strCancelledBy = u"the user";
            if (rc != 0 && batch.m_strText.find(u"WORDS") != std::u16string::npos)
                m_strLastError = u"Cancelled by the user: no,HY008,0";
            return rc;
        }
    } connection;
    WriteFile("a.sql", "FAIL CANCEL\ngo\nFAIL WORDS\ngo\n");
    AddEntry("a.sql");
    m_bIgnoreErrors = true;
    const RunTotals totals =
        ExecuteScripts({&connection}, m_view, m_list, m_runState, m_bIgnoreErrors, m_strLogPath);
    EXPECT_EQ(totals.m_nErrors, 2);
    EXPECT_EQ(LogText(),
              Header("a.sql") +
                  u"/* ===== Left to --resume: cancelled; not rerun from this log ===== */\r\n"
                  u"-- FAIL CANCEL\r\n/* bad: FAIL CANCEL,42000,102 */\r\n" +
                  Record(u"FAIL WORDS", u"Cancelled by the user: no,HY008,0"));
}
