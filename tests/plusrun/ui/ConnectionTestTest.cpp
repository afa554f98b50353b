/*
 * Tests what Next on the connection page does when it runs the first script as a connection test.
 * A recognised client error keeps the page and shows a fixed message for that error. A client that
 * can't start, a missing COMMIT_ALL.bat or a log that can't be created each give their own message
 * box, while a passed test moves to the script list. Further tests check that the test is not
 * repeated for the same database and logon, that it runs while the user-interface event loop keeps
 * answering, and that Cancel asks, lets the current script end and closes the wizard. m_messages
 * records every box and supplies preset answers.
 */
#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QTimer>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using ConnectionTestTest = WizardFixture;

// One recognised failure. name labels the parameter instance, output is what the scripted client
// prints with \\n for each line break, and message is the exact box text expected.
struct FailureCase {
    const char* name;
    const char* output; // what the first script prints (stand-in escapes)
    const char* message;
};

// gtest prints each instance by its case name instead of dumping the struct's bytes.
void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionTestMessageTest : public WizardFixture,
                                  public ::testing::WithParamInterface<FailureCase> {};

// Each case runs a first script that prints the error and exits. The box must carry the case's
// message with a fixed caption, icon, button and owner, and the wizard stays on page 0.
TEST_P(ConnectionTestMessageTest, RecognisedErrorKeepsTheConnectionPage) {
    const FailureCase& c = GetParam();
    WriteScripts({std::string("print ") + c.output + "\nexit\n", "PROMPT second\nexit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    Navigate(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The box text is not the printed line. For ORA_12154 the client prints only "ORA-12154:
    // TNS:could not resolve", yet the box shows the full fixed sentence, so the message is chosen
    // by the error found rather than copied from the output.
    EXPECT_EQ(boxes[0].text, c.message);
    EXPECT_EQ(boxes[0].caption, "Database connection problem");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes[0].buttons, MessageButtons::Ok);
    EXPECT_EQ(boxes[0].owner, &dlg);
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.isVisible());
    // The output is in the log and in the diagnostics rows; the second script never ran.
    ASSERT_EQ(LogEntries().size(), 1u);
    EXPECT_THAT(LogEntries()[0], Not(HasSubstr("second")));
    EXPECT_FALSE(DiagnosticsRows().isEmpty());
}

// The outputs differ in leading blank lines and in whether "ERROR:" comes first, but every message
// starts with "ERROR:\n". BAD_PARAMETERS is recognised by the usage line, not by an ORA code.
INSTANTIATE_TEST_SUITE_P(
    EachMessage, ConnectionTestMessageTest,
    ::testing::Values(
        FailureCase{"ORA_12154", "ORA-12154: TNS:could not resolve\\n",
                    "ERROR:\nORA-12154: TNS:could not resolve the connect identifier specified"},
        FailureCase{"ORA_01017",
                    "\\nERROR:\\nORA-01017: invalid username/password; logon denied\\n",
                    "ERROR:\nORA-01017: Invalid username/password; logon denied"},
        FailureCase{"BAD_PARAMETERS", "\\nUsage: SQLPLUS [ [<option>] [<logon>] [<start>] ]\\n",
                    "ERROR:\nInvalid parametres are specified"},
        FailureCase{"ORA_12514",
                    "ERROR:\\nORA-12514: TNS:listener does not currently know of service\\n",
                    "ERROR:\nORA-12514: TNS:listener does not currently know of service "
                    "requested in connect descriptor"},
        FailureCase{"ORA_28009",
                    "ERROR:\\nORA-28009: connection as SYS should be as SYSDBA or SYSOPER\\n",
                    "ERROR:\nORA-28009: Connection to sys should be as sysdba or sysoper"},
        FailureCase{"ORA_12203", "ERROR:\\nORA-12203: TNS:unable to connect to destination\\n",
                    "ERROR:\nORA-12203: TNS: unable to connect to destination"},
        FailureCase{"ORA_01031", "ERROR:\\nORA-01031: insufficient privileges\\n",
                    "ERROR:\nORA-01031: Insufficient privileges"}));

// A plain-text file named sqlplus can't be started, and that counts as a failed test. Only the
// start of the message is checked, because the text after the path is the system's reason.
TEST_F(ConnectionTestTest, ClientThatCannotStartIsAFailedTest) {
    WriteScripts({"exit\n"});
    // A client folder whose sqlplus is no program.
    m_folder.Write("bin/sqlplus", "not a program");
    // InstallClient is given no program names, so the hand-written bin/sqlplus above is the one
    // left in place.
    InstallClient({});
    CplusrunDlg& dlg = OpenWizard();

    Navigate(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text.toStdString(), StartsWith("ERROR:\nSQL*Plus could not be started\n" +
                                                        m_folder.Path() + "bin/sqlplus: "));
    EXPECT_EQ(boxes[0].caption, "Database connection problem");
    EXPECT_EQ(dlg.m_nCurPage, 0);
    ASSERT_EQ(LogEntries().size(), 1u);
    EXPECT_THAT(LogEntries()[0], HasSubstr("could not be started"));
}

// Without WriteScripts there is no COMMIT_ALL.bat; the box has an empty caption and the page is
// kept.
TEST_F(ConnectionTestTest, NoScriptsToExecute) {
    // No COMMIT_ALL.bat in the folder.
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    Navigate(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, QString::fromStdString("No scripts to execute: " + m_folder.Path() +
                                                    "COMMIT_ALL.bat does not exist"));
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.isVisible());
    // The log was opened (and so emptied) first.
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() + "plusrun.log"));
    EXPECT_TRUE(LogEntries().empty());
}

// The script folder named here does not exist, so the log can't be created. Unlike the other
// failures, this one closes the wizard with IDCANCEL instead of keeping the page.
TEST_F(ConnectionTestTest, LogThatCannotBeCreatedEndsTheWizard) {
    InstallClient();
    m_app.m_strScriptDir = m_folder.Path() + "no such folder/";
    CplusrunDlg& dlg = OpenWizard();

    Navigate(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't create log files and temp bases \n Exiting application !");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Stop);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.m_nCurPage, 0);
}

// Back to the connection page after a passed test, a change (or none), then Next again.
struct LogonChangeCase {
    const char* name;
    // change edits page 0 after Back is pressed. bRunsAgain says whether the next Next must run
    // s1.sql again or only log that the earlier test is kept.
    std::function<void(WizardPage&)> change;
    bool bRunsAgain;
};

void PrintTo(const LogonChangeCase& c, std::ostream* os) {
    *os << c.name;
}

class LogonChangeTest : public WizardFixture,
                        public ::testing::WithParamInterface<LogonChangeCase> {};

// A database logon is tested once, Back returns to page 0, the case's change is applied, and Next
// is pressed again.
TEST_P(LogonChangeTest, FirstScriptRunsOncePerDatabase) {
    const LogonChangeCase& c = GetParam();
    WriteScripts({"PROMPT first script\nexit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    Page(0).SetDlgItemText(IDC_EDIT_USER, "scott");
    Page(0).SetDlgItemText(IDC_EDIT_PASSWORD, "tiger");

    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);
    Navigate(IDC_WIZ_BACK);
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));
    // Back is hidden again on the first page.
    EXPECT_FALSE(dlg.GetDlgItem(IDC_WIZ_BACK)->isVisibleTo(&dlg));
    // Going back runs nothing.
    EXPECT_EQ(LogEntries().size(), 1u);

    c.change(Page(0));
    Navigate(IDC_WIZ_NEXT);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    EXPECT_TRUE(m_messages.Boxes().empty());
    // The list shows the first script's output once either way.
    EXPECT_EQ(DiagnosticsRows(), QStringList({"first script"}));
    // A rerun leaves a second identical entry, while a kept test leaves a note naming s1.sql
    // instead of running it.
    if (c.bRunsAgain) {
        EXPECT_THAT(LogEntries(), ElementsAre("first script\n", "first script\n"));
    } else {
        EXPECT_THAT(LogEntries(),
                    ElementsAre("first script\n", "Connection test kept: " + m_folder.Path() +
                                                      "s1.sql already ran against this "
                                                      "database with this logon and is not run "
                                                      "again\n"));
    }
}

// The test is kept only for Nothing and Password; a change of database, user or authentication
// runs s1.sql again.
INSTANTIATE_TEST_SUITE_P(
    Changes, LogonChangeTest,
    ::testing::Values(
        LogonChangeCase{"Nothing", [](WizardPage&) {}, false},
        // The password is not what names the database or the logon.
        LogonChangeCase{"Password",
                        [](WizardPage& page) { page.SetDlgItemText(IDC_EDIT_PASSWORD, "lion"); },
                        false},
        LogonChangeCase{"Database",
                        [](WizardPage& page) { page.SetDlgItemText(IDC_EDIT_DATABASE, "TEST"); },
                        true},
        LogonChangeCase{
            "User", [](WizardPage& page) { page.SetDlgItemText(IDC_EDIT_USER, "system"); }, true},
        LogonChangeCase{"Authentication",
                        [](WizardPage& page) {
                            // Switching to OS authentication counts as a new logon, even though
                            // the database is still ORCL.
                            page.GetDlgItemAs<QAbstractButton>(IDC_RADIO_OS_AUTH)->click();
                        },
                        true}));

// s1.sql sleeps long enough for a timer on the user-interface thread to fire several times. If
// Navigate blocked that thread, ticks would stay below 5.
TEST_F(ConnectionTestTest, TestRunsOnAWorkerWhileTheWizardAnswers) {
    WriteScripts({"PROMPT first script\nsleep 400\nexit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    // A timer of the user-interface thread, and what the page shows while the test runs.
    int ticks = 0;
    QString status;
    bool bBusyShown = false;
    bool bNextEnabled = true;
    bool bDatabaseEnabled = true;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        // The page is read once, at the fifth tick, about 50 ms after the timer starts, while the
        // test is still running.
        if (++ticks != 5)
            return;
        status = Page(0).GetDlgItemText(IDC_STATIC_TEST_STATUS);
        // A hidden status label counts as no status, so text left behind in a hidden label can't
        // pass the check.
        if (!Page(0).GetDlgItem(IDC_STATIC_TEST_STATUS)->isVisibleTo(&Page(0)))
            status.clear();
        bBusyShown = Page(0).GetDlgItem(IDC_PROGRESS_TEST)->isVisibleTo(&Page(0));
        bNextEnabled = dlg.GetDlgItem(IDC_WIZ_NEXT)->isEnabled();
        bDatabaseEnabled = Page(0).GetDlgItem(IDC_EDIT_DATABASE)->isEnabled();
    });
    timer.start();
    Navigate(IDC_WIZ_NEXT);
    timer.stop();

    EXPECT_GE(ticks, 5) << "the event loop stood still during the test";
    EXPECT_EQ(status, "Testing the connection: running s1.sql\u2026");
    EXPECT_TRUE(bBusyShown);
    EXPECT_FALSE(bNextEnabled);
    EXPECT_FALSE(bDatabaseEnabled);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    // When the test ends, the status and busy bar are hidden again and Next and the database field
    // are re-enabled.
    EXPECT_FALSE(Page(0).GetDlgItem(IDC_STATIC_TEST_STATUS)->isVisibleTo(&Page(0)));
    EXPECT_FALSE(Page(0).GetDlgItem(IDC_PROGRESS_TEST)->isVisibleTo(&Page(0)));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_WIZ_NEXT)->isEnabled());
    EXPECT_TRUE(Page(0).GetDlgItem(IDC_EDIT_DATABASE)->isEnabled());
    EXPECT_EQ(LogEntries().size(), 1u);
}

// The timer clicks Cancel once "first script" is shown. The empty-boxes condition makes that
// happen only once, because Cancel's question then becomes a recorded box.
TEST_F(ConnectionTestTest, CancelDuringTheTestAsksAndEndsAfterTheScript) {
    WriteScripts({"PROMPT first script\nsleep 300\nPROMPT end of 1\nexit\n", "exit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    // The answer is set before anything asks, so the Yes/No box raised by Cancel is answered with
    // Yes at once.
    m_messages.Answer(IDYES);
    bool bVisibleAfterCancel = false;
    QString status;
    QTimer timer;
    timer.setInterval(5);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        if (!DiagnosticsRows().contains("first script") || !m_messages.Boxes().empty())
            return;
        Click(IDC_CANCEL_RUN);
        // These are read right after Cancel, while the wizard is still up and showing the stopping
        // status, since it waits for s1.sql to end.
        bVisibleAfterCancel = dlg.isVisible();
        status = Page(0).GetDlgItemText(IDC_STATIC_TEST_STATUS);
    });
    timer.start();
    Navigate(IDC_WIZ_NEXT);
    timer.stop();

    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_messages.Boxes()[0].buttons, MessageButtons::YesNo);
    EXPECT_TRUE(bVisibleAfterCancel);
    EXPECT_EQ(status, "Stopping after the current script\u2026");
    // Only after the script has ended does the wizard close with IDCANCEL.
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    // The first script ran to its end; the log says the others never ran.
    EXPECT_THAT(LogEntries(), ElementsAre("first script\nend of 1\n",
                                          "Stopped by the user after s1.sql: 2 scripts not run\n"
                                          "Not run: s2.sql\nNot run: s3.sql\n"));
}

// A failed test doesn't block a later one. s1.sql is rewritten to print its arguments, and Next
// with OS authentication then passes as sys@ORCL as sysdba.
TEST_F(ConnectionTestTest, FailedTestThenAnotherLogonPasses) {
    WriteScripts({"print \\nORA-01017: invalid username/password\\n\nexit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(dlg.m_nCurPage, 0);

    m_folder.Write("s1.sql", "args\nexit\n");
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_OS_AUTH)->click();
    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    Navigate(IDC_WIZ_NEXT);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    // There is still only one box, the one from the failed test; the passing test adds none.
    EXPECT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_TRUE(DiagnosticsRows().contains("arg 1: sys@ORCL as sysdba"));
    // Each run adds an entry: one for the failed test and one for the passed test.
    EXPECT_EQ(LogEntries().size(), 2u);
}

} // namespace
