#include "ExecutionRunFakes.h"

#include <string>
#include <vector>

using Calls = std::vector<std::string>;

namespace {
const std::u16string kFailError = u"bad: insert FAIL,42000,102";
}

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

TEST_F(ExecutionRunTest, FailingDataFileLogsWithoutHeader) {
    WriteFile("FAIL.bcp", "1\n");
    AddEntry("FAIL.bcp");
    m_bIgnoreErrors = true;

    Run();

    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 FAIL.bcp|0|1"}));
    ASSERT_EQ(m_connection.m_calls.size(), 1u); // no autocommit switch, no commit
    const std::u16string statement = u"BULK INSERT dbo.[FAIL]\r\n FROM '" + PathOf("FAIL.bcp") +
                                     u"' WITH\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE="
                                     u"'widechar',ROWTERMINATOR = '\\n')";
    EXPECT_EQ(m_connection.m_calls[0], "exec " + ToUtf8(statement));
    EXPECT_EQ(LogText(), Record(statement, u"bad: BULK INSERT dbo.[FAI,42000,102"));
}

TEST_F(ExecutionRunTest, FailedCommitIsAnErrorLoggedWithItsBatch) {
    WriteFile("a.sql", "insert one\ngo\n");
    AddEntry("a.sql");
    m_connection.m_nCommitResult = -1;

    const RunTotals totals = Run();

    // The separator's commit and the closing one both fail; the closing one had no batch.
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|2"}));
    EXPECT_EQ(totals.m_nErrors, 2);
    EXPECT_EQ(LogText(), Header("a.sql") + Record(u"insert one", u"commit refused,40001,1205") +
                             Record(u"", u"commit refused,40001,1205"));
    EXPECT_TRUE(m_view.Calls("ask").empty());
}

TEST_F(ExecutionRunTest, CommitWithInformationIsNoError) {
    WriteFile("a.sql", "insert one\ngo\n");
    AddEntry("a.sql");
    m_connection.m_nCommitResult = 1; // SQL_SUCCESS_WITH_INFO

    const RunTotals totals = Run();

    EXPECT_EQ(totals.m_nErrors, 0);
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|0"}));
    EXPECT_EQ(LogText(), u"");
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

TEST_F(ExecutionRunTest, LogThatCannotBeOpenedIsShownForEachRecordAndTheRunGoesOn) {
    WriteFile("a.sql", "insert FAIL\ngo\ninsert FAIL b\ngo\nselect 3\n");
    AddEntry("a.sql");
    m_bIgnoreErrors = true;
    m_strLogPath = FromUtf8((m_dir / "no-such-folder" / "err.log").string());

    Run();

    // Header and record of the first failure, then the record of the second.
    const Calls boxes = m_view.Calls("box");
    ASSERT_EQ(boxes.size(), 3u);
    for (const auto& box : boxes) {
        EXPECT_EQ(box.rfind("box Error icon3 buttons0: Could not open or create log file:\n", 0),
                  0u)
            << box;
    }
    EXPECT_EQ(m_view.Calls("row"), (Calls{"row 0 a.sql|1|2"}));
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
