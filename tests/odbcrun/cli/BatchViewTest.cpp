#include "odbcrun/cli/BatchView.h"

#include <gtest/gtest.h>

#include <sstream>

using namespace odbcrun;

TEST(BatchView, RowsBecomeLinesOnceFinal) {
    std::ostringstream out, err;
    BatchView view(out, err, false);
    view.RunStarted();
    view.DeleteAllRows();
    view.InsertRow(0, u"a.sql...");
    EXPECT_EQ(out.str(), ""); // still running
    view.SetRow(0, u"a.sql", u"3", u"1");
    view.InsertRow(1, u"File not found: b.sql");
    view.InsertRow(2, u"c.sql...");
    view.SetRow(2, u"Could not open: c.sql", u"", u"");
    view.InsertRow(3, u"d.sql...");
    view.SetRow(3, u"d.sql (connection lost)", u"2", u"1");
    view.InsertRow(4, u"Not run: e.sql");
    view.RunFinished();
    EXPECT_EQ(out.str(), "a.sql: 3 done, 1 errors\n"
                         "File not found: b.sql\n"
                         "Could not open: c.sql\n"
                         "d.sql (connection lost): 2 done, 1 errors\n"
                         "Not run: e.sql\n");
}

TEST(BatchView, MessagesAndProgressGoToStandardError) {
    std::ostringstream out, err;
    BatchView view(out, err, false);
    view.SetFileProgress(40);
    view.SetTotalProgress(50);
    view.SetTotalProgress(50);
    EXPECT_EQ(view.MessageBox(u"Could not open or create log file:\n/x\nError code 2", u"Error",
                              RunView::ICON_STOP, RunView::BUTTONS_OK),
              RunView::ANSWER_OK);
    EXPECT_EQ(out.str(), "");
    EXPECT_EQ(err.str(), "progress: 50%\nError: Could not open or create log file:\n/x\nError "
                         "code 2\n");
    // Never asked in batch mode; should it be, the statement is given up and stays ignored.
    std::u16string statement = u"select 1";
    const RunView::StatementErrorAnswer answer = view.AskStatementError(statement, u"e");
    EXPECT_FALSE(answer.m_bRerun);
    EXPECT_TRUE(answer.m_bIgnoreErrors);
    EXPECT_EQ(statement, u"select 1");
}

TEST(BatchView, OnATerminalProgressIsRedrawnInPlaceAndClearedForOutput) {
    std::ostringstream out, err;
    BatchView view(out, err, true);
    view.InsertRow(0, u"a.sql...");
    view.SetFileProgress(33);
    view.SetFileProgress(33);
    view.SetFileProgress(100);
    view.SetRow(0, u"a.sql", u"1", u"0");
    view.SetTotalProgress(100);
    view.RunFinished();
    EXPECT_EQ(err.str(), "\r\033[KCurrent file 33%, whole database 0%"
                         "\r\033[KCurrent file 100%, whole database 0%"
                         "\r\033[K"
                         "\r\033[KCurrent file 100%, whole database 100%"
                         "\r\033[K");
    EXPECT_EQ(out.str(), "a.sql: 1 done, 0 errors\n");
}
