#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <filesystem>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

using ConnectionTestTest = WizardFixture;

struct FailureCase {
    const char* name;
    const char* output; // what the first script prints (stand-in escapes)
    const char* message;
};

void PrintTo(const FailureCase& c, std::ostream* os) {
    *os << c.name;
}

class ConnectionTestMessageTest : public WizardFixture,
                                  public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ConnectionTestMessageTest, RecognisedErrorKeepsTheConnectionPage) {
    const FailureCase& c = GetParam();
    WriteScripts({std::string("print ") + c.output + "\nexit\n", "PROMPT second\nexit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    Click(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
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

TEST_F(ConnectionTestTest, ClientThatCannotStartIsAFailedTest) {
    WriteScripts({"exit\n"});
    // A client folder whose sqlplus is no program.
    m_folder.Write("bin/sqlplus", "not a program");
    InstallClient({});
    CplusrunDlg& dlg = OpenWizard();

    Click(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_THAT(boxes[0].text.toStdString(), StartsWith("ERROR:\nSQL*Plus could not be started\n" +
                                                        m_folder.Path() + "bin/sqlplus: "));
    EXPECT_EQ(boxes[0].caption, "Database connection problem");
    EXPECT_EQ(dlg.m_nCurPage, 0);
    ASSERT_EQ(LogEntries().size(), 1u);
    EXPECT_THAT(LogEntries()[0], HasSubstr("could not be started"));
}

TEST_F(ConnectionTestTest, NoScriptsToExecute) {
    // No COMMIT_ALL.bat in the folder.
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    Click(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No scripts to execute");
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.isVisible());
    // The log was opened (and so emptied) first.
    EXPECT_TRUE(std::filesystem::exists(m_folder.Path() + "plusrun.log"));
    EXPECT_TRUE(LogEntries().empty());
}

TEST_F(ConnectionTestTest, LogThatCannotBeCreatedEndsTheWizard) {
    InstallClient();
    m_app.m_strScriptDir = m_folder.Path() + "no such folder/";
    CplusrunDlg& dlg = OpenWizard();

    Click(IDC_WIZ_NEXT);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Can't create log files and temp bases \n Exiting application !");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Stop);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    EXPECT_EQ(dlg.m_nCurPage, 0);
}

TEST_F(ConnectionTestTest, BackAndNextRepeatTheTest) {
    WriteScripts({"PROMPT first script\nexit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    Click(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);
    Click(IDC_WIZ_BACK);
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_WIZ_BACK)->isVisibleTo(&dlg));
    // Going back runs nothing.
    EXPECT_EQ(LogEntries().size(), 1u);

    Click(IDC_WIZ_NEXT);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    // The log, opened once, holds both tests; the list only the second.
    EXPECT_THAT(LogEntries(), ElementsAre("first script\n", "first script\n"));
    EXPECT_EQ(DiagnosticsRows(), QStringList({"", "first script"}));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(ConnectionTestTest, FailedTestThenAnotherLogonPasses) {
    WriteScripts({"print \\nORA-01017: invalid username/password\\n\nexit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    Click(IDC_WIZ_NEXT);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(dlg.m_nCurPage, 0);

    m_folder.Write("s1.sql", "args\nexit\n");
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_OS_AUTH)->click();
    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    Click(IDC_WIZ_NEXT);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    EXPECT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_TRUE(DiagnosticsRows().contains("arg 1: sys@ORCL as sysdba"));
    EXPECT_EQ(LogEntries().size(), 2u);
}

} // namespace
