/*
 * Drives the wizard's first page, where the logon is chosen. Each test writes scripts and a client
 * folder, opens the wizard, sets controls through their resource ids and presses Next. The checks
 * cover what the page shows first, how the two authentication radios enable or disable the logon
 * controls, and how a plus80 client changes the OS radio's text and the logon argument. They also
 * check that Next runs only the first script with the chosen logon and then moves to the script
 * list. Arguments, password and working directory are read back from the rows the scripted client
 * prints into the diagnostics list.
 */
#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QDir>
#include <QLineEdit>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

namespace {

using ConnectionPageTest = WizardFixture;

// These controls belong only to a database logon. Each loop over them streams the id, so a failed
// check names the control.
constexpr int kLogonControls[] = {IDC_EDIT_USER, IDC_EDIT_PASSWORD, IDC_STATIC_USER,
                                  IDC_STATIC_PASSWORD};

// Scripts and client come before the wizard, and once it is open m_strOracleBin and m_nClientKind
// are already set from that client folder.
TEST_F(ConnectionPageTest, FirstShownWithOsAuthentication) {
    WriteScripts({"exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();

    EXPECT_EQ(dlg.windowTitle(), "Oracle Database Creation Wizard");
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));
    EXPECT_FALSE(Page(1).isVisibleTo(&dlg));
    EXPECT_FALSE(Page(2).isVisibleTo(&dlg));
    EXPECT_TRUE(Page(0).IsDlgButtonChecked(IDC_RADIO_OS_AUTH));
    EXPECT_FALSE(Page(0).IsDlgButtonChecked(IDC_RADIO_DB_AUTH));
    EXPECT_EQ(Page(0).GetDlgItemText(IDC_RADIO_OS_AUTH), "OS Authenticated connection as SYSDBA");
    // OS authentication is the first choice, so all four logon controls start disabled.
    for (const int id : kLogonControls)
        EXPECT_FALSE(Page(0).GetDlgItem(id)->isEnabled()) << id;
    EXPECT_TRUE(LoginPage().m_bOsAuth);

    // Next, Cancel and Help; no Back, no Finish.
    EXPECT_FALSE(dlg.GetDlgItem(IDC_WIZ_BACK)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_WIZ_NEXT)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_WIZ_FINISH)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_CANCEL_RUN)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_HELP_BUTTON)->isVisibleTo(&dlg));
    // With InstallClient's defaults the kind is 9; Plus80WinsAndRenamesTheOsRadio shows it becomes
    // 8 when plus80 is installed as well.
    EXPECT_EQ(m_app.m_nClientKind, 9);
    EXPECT_EQ(m_app.m_strOracleBin, m_folder.Path() + "bin");
    // Opening with a valid client and scripts raises no message box at all.
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(ConnectionPageTest, RadiosSwitchTheLogonControlsAndKeepTheirText) {
    WriteScripts({"exit\n"});
    InstallClient();
    OpenWizard();
    WizardPage& login = Page(0);

    // click() fires the button's own signal, so m_bOsAuth and the enabled state follow as they
    // would for a user's click.
    login.GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    EXPECT_FALSE(LoginPage().m_bOsAuth);
    EXPECT_TRUE(login.IsDlgButtonChecked(IDC_RADIO_DB_AUTH));
    EXPECT_FALSE(login.IsDlgButtonChecked(IDC_RADIO_OS_AUTH));
    for (const int id : kLogonControls)
        EXPECT_TRUE(login.GetDlgItem(id)->isEnabled()) << id;
    login.SetDlgItemText(IDC_EDIT_USER, "scott");
    login.SetDlgItemText(IDC_EDIT_PASSWORD, "tiger");
    // The password is never shown.
    EXPECT_EQ(login.GetDlgItemAs<QLineEdit>(IDC_EDIT_PASSWORD)->echoMode(), QLineEdit::Password);

    // Switching back disables the logon controls but must not clear them; the typed user and
    // password are still there afterwards.
    login.GetDlgItemAs<QAbstractButton>(IDC_RADIO_OS_AUTH)->click();
    EXPECT_TRUE(LoginPage().m_bOsAuth);
    EXPECT_TRUE(login.IsDlgButtonChecked(IDC_RADIO_OS_AUTH));
    EXPECT_FALSE(login.IsDlgButtonChecked(IDC_RADIO_DB_AUTH));
    for (const int id : kLogonControls)
        EXPECT_FALSE(login.GetDlgItem(id)->isEnabled()) << id;
    EXPECT_EQ(login.GetDlgItemText(IDC_EDIT_USER), "scott");
    EXPECT_EQ(login.GetDlgItemText(IDC_EDIT_PASSWORD), "tiger");
}

TEST_F(ConnectionPageTest, Plus80WinsAndRenamesTheOsRadio) {
    WriteScripts({"args\nexit\n"});
    // Both programs are installed and plus80 is the one used, so the OS logon becomes system@ORCL
    // instead of a SYSDBA connection.
    InstallClient({"sqlplus", "plus80"});
    OpenWizard();
    EXPECT_EQ(m_app.m_nClientKind, 8);
    EXPECT_EQ(Page(0).GetDlgItemText(IDC_RADIO_OS_AUTH),
              "OS Authenticated connection as default SYSTEM");

    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    // Next runs s1.sql, whose "args" rows show the executable and the logon it was started with.
    Navigate(IDC_WIZ_NEXT);
    EXPECT_TRUE(DiagnosticsRows().contains("arg 0: " + QString::fromStdString(m_folder.Path()) +
                                           "bin/plus80"));
    EXPECT_TRUE(DiagnosticsRows().contains("arg 1: system@ORCL"));
}

TEST_F(ConnectionPageTest, TestRunsTheFirstScriptWithTheLogonChosen) {
    // s1.sql prints its arguments, the password it reads and its working directory; s2.sql prints
    // "second", so the absence of that word proves only s1.sql ran.
    WriteScripts({"args\npassword\ncwd\nexit\n", "PROMPT second\nexit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    WizardPage& login = Page(0);
    login.SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    login.GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    login.SetDlgItemText(IDC_EDIT_USER, "scott");
    login.SetDlgItemText(IDC_EDIT_PASSWORD, "tiger");

    Navigate(IDC_WIZ_NEXT);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    EXPECT_TRUE(Page(1).isVisibleTo(&dlg));
    EXPECT_FALSE(Page(0).isVisibleTo(&dlg));
    EXPECT_EQ(m_app.m_strUser, "scott");
    EXPECT_EQ(m_app.m_strPassword, "tiger");
    EXPECT_EQ(m_app.m_strDatabase, "ORCL");
    const QStringList rows = DiagnosticsRows();
    // The password reaches SQL*Plus on its standard input, never as an argument.
    EXPECT_TRUE(rows.contains("arg 1: scott@ORCL")) << rows.join('\n').toStdString();
    EXPECT_TRUE(rows.contains("password: tiger"));
    EXPECT_TRUE(rows.contains("arg 2: @" + QString::fromStdString(m_folder.Path()) + "s1.sql"));
    // The test runs in the client folder, as every script does.
    EXPECT_TRUE(rows.contains("cwd: " + QString::fromStdString(m_folder.Path()) + "bin"))
        << rows.join('\n').toStdString();
    EXPECT_FALSE(rows.join('\n').contains("second"));
    // One log entry means the connection test ran exactly one script.
    ASSERT_EQ(LogEntries().size(), 1u);
    EXPECT_TRUE(m_messages.Boxes().empty());

    // The script list page: Back and Next, no Finish.
    EXPECT_TRUE(dlg.GetDlgItem(IDC_WIZ_BACK)->isVisibleTo(&dlg));
    EXPECT_TRUE(dlg.GetDlgItem(IDC_WIZ_NEXT)->isVisibleTo(&dlg));
    EXPECT_FALSE(dlg.GetDlgItem(IDC_WIZ_FINISH)->isVisibleTo(&dlg));
}

} // namespace
