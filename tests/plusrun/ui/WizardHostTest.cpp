/*
 * Drives the whole wizard window through the fixture: a missing client or home, Cancel, Enter,
 * Escape, Tab, Help and the About box. Tests that expect the wizard to end before it is shown run
 * DoModal under a ModalDriver with one close queued, and check through Pending() that the close
 * was never used. The other tests open the wizard and act on it directly. Message boxes and folder
 * browses are answered by the fixture's scripted services and checked afterward.
 */
#include "wizard/WizardHost.h"
#include "ProjectVersion.h"
#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/support/sqlplus/StandIn.h"

#include <QAbstractButton>
#include <QAction>
#include <QCoreApplication>
#include <QImage>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <filesystem>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

namespace {

class WizardHostTest : public WizardFixture {
protected:
    // No ORACLE_HOME and no oratab: nothing names a home.
    void NoHome() {
        // With no home and no oratab, the app has to ask the user for the client folder.
        m_app.SetOracleKeys(
            std::make_unique<OracleKeyTree>(std::nullopt, m_folder.Path() + "no-oratab"));
    }
};

TEST_F(WizardHostTest, NoClientEndsTheWizardBeforeItIsShown) {
    WriteScripts({"exit\n"});
    // A home whose bin folder holds no client.
    std::filesystem::create_directories(m_folder.Path() + "home/bin");
    // The home exists but its bin folder is empty, so a home is found but no client in it.
    m_app.SetOracleKeys(
        std::make_unique<OracleKeyTree>(m_folder.Path() + "home", m_folder.Path() + "no-oratab"));
    ModalDriver driver;
    // The queued close would end any modal dialog that came up, so its staying pending shows that
    // none did.
    driver.Then([](QWidget* dialog) { dialog->close(); });

    CplusrunDlg dlg(m_app);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    EXPECT_EQ(driver.Pending(), 1u) << "the wizard was shown";
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Sqlplus don't found, please reinstall Oracle");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_TRUE(m_browse.m_titles.isEmpty());
    // No client kind is set when no client is found.
    EXPECT_EQ(m_app.m_nClientKind, 0);
    // No log file means no run was started.
    EXPECT_FALSE(std::filesystem::exists(m_folder.Path() + "plusrun.log"));
}

TEST_F(WizardHostTest, NoHomeAsksForTheClientFolder) {
    WriteScripts({"exit\n"});
    InstallStandIn(m_folder);
    NoHome();
    m_browse.m_answers << QString::fromStdString(m_folder.Path() + "bin");
    OpenWizard();
    // A short caption; the instruction stands inside the dialog.
    EXPECT_EQ(m_browse.m_titles, QStringList({"Oracle client folder"}));
    EXPECT_EQ(m_browse.m_instructions, QStringList({"Please, choose Oracle install directory, "
                                                    "that contains SqlPlus.exe manually"}));
    // The folder is taken as chosen: "/bin" is not added to it.
    EXPECT_EQ(m_app.m_strOracleBin, m_folder.Path() + "bin");
    EXPECT_EQ(m_app.m_nClientKind, 9);
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(WizardHostTest, CancelledBrowseFindsNoClient) {
    WriteScripts({"exit\n"});
    NoHome();
    ModalDriver driver;
    driver.Then([](QWidget* dialog) { dialog->close(); });
    CplusrunDlg dlg(m_app);
    EXPECT_EQ(dlg.DoModal(), IDCANCEL);
    // Exactly one browse was offered, and its cancel was not retried.
    EXPECT_EQ(m_browse.m_titles.size(), 1);
    EXPECT_EQ(m_app.m_strOracleBin, "");
    EXPECT_EQ(m_messages.Texts(), QStringList({"Sqlplus don't found, please reinstall Oracle"}));
    EXPECT_EQ(driver.Pending(), 1u);
}

TEST_F(WizardHostTest, CancelOutsideARunClosesAtOnce) {
    // Two scripts, so that cancelling after the connection test leaves one unrun for the log to
    // name.
    WriteScripts({"exit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);
    // Click rather than Navigate, because the dialog closes and there is nothing to wait for.
    Click(IDC_CANCEL_RUN);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
    // Cancel raises the stop flag the fixture shares with the app.
    EXPECT_TRUE(m_bStopRun);
    // Only the connection test ran, and the log says what never did.
    EXPECT_EQ(LogEntries(),
              std::vector<std::string>({"", "Stopped by the user after s1.sql: 1 script not run\n"
                                            "Not run: s2.sql\n"}));
}

// Keys as the user presses them in the focused field.
void Press(QWidget* widget, int key) {
    // Only a key press is sent, with no release.
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    // sendEvent delivers the event synchronously, so its effect can be checked on the next line.
    QCoreApplication::sendEvent(widget, &press);
}

TEST_F(WizardHostTest, EnterPressesNextAndEscapeClosesNothing) {
    WriteScripts({"exit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    QWidget* database = Page(0).GetDlgItem(IDC_EDIT_DATABASE);
    EXPECT_EQ(dlg.focusWidget(), database);

    // Escape in the login page's database field must neither close the dialog nor change the page.
    Press(database, Qt::Key_Escape);
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_nCurPage, 0);
    EXPECT_TRUE(Page(0).isVisibleTo(&dlg));

    Press(database, Qt::Key_Return);
    EXPECT_EQ(dlg.m_nCurPage, 1);
    EXPECT_TRUE(dlg.isVisible());
    // The list of the page now shown has the focus.
    EXPECT_EQ(dlg.focusWidget(), Page(1).GetDlgItem(IDC_LIST_SCRIPTS));
    // Next stays the default button on the new page, which is what lets Enter keep walking
    // forward.
    EXPECT_TRUE(dlg.GetDlgItemAs<QPushButton>(IDC_WIZ_NEXT)->isDefault());
}

// Enter, pressed where the focus is: each press takes exactly one step.
TEST_F(WizardHostTest, EnterWalksFromTheFirstPageToTheEndAndOnlyAFurtherEnterFinishes) {
    WriteScripts({"PROMPT one\nexit\n", "PROMPT two\nexit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    // An ASSERT inside the lambda returns only from the lambda, so the checks after each press
    // still run.
    auto pressEnter = [&] {
        QWidget* focus = dlg.focusWidget();
        ASSERT_NE(focus, nullptr);
        Press(focus, Qt::Key_Return);
        ASSERT_TRUE(WaitUntil([&] { return dlg.IsIdle(); })) << "the wizard stays busy";
    };

    pressEnter();
    EXPECT_EQ(dlg.m_nCurPage, 1);
    // The second Enter starts the run, and pressEnter waits for it to finish.
    pressEnter();
    // The run is over and its end rows are shown; the wizard waits for Finish.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(dlg.m_nCurPage, 2);
    EXPECT_EQ(DiagnosticsRows().back(), "Completed: 2 scripts ran");
    EXPECT_TRUE(dlg.GetDlgItemAs<QPushButton>(IDC_WIZ_FINISH)->isDefault());
    EXPECT_TRUE(dlg.GetDlgItem(IDC_WIZ_FINISH)->isEnabled());

    // The third Enter reaches Finish, its default button, and closes the wizard with IDOK.
    pressEnter();
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDOK);
    EXPECT_EQ(LogEntries(),
              std::vector<std::string>({"one\n", "two\n", "Completed: 2 scripts ran\n"}));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(WizardHostTest, TabFollowsTheLayout) {
    WriteScripts({"exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    // Database authentication is chosen first, so the order is taken with that option selected.
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    // The fields a Tab reaches, from the database name on, until it comes back to it.
    QStringList order;
    QWidget* first = Page(0).GetDlgItem(IDC_EDIT_DATABASE);
    // Follows the focus chain from the database field until it comes back around to that field.
    for (QWidget* widget = first->nextInFocusChain(); widget != first;
         widget = widget->nextInFocusChain()) {
        // Skips hidden and disabled widgets and those Tab cannot reach. Buttons are recorded by
        // their text, other widgets by their class name.
        if (!widget->isVisibleTo(&dlg) || !widget->isEnabled() ||
            !(widget->focusPolicy() & Qt::TabFocus))
            continue;
        if (auto* button = qobject_cast<QAbstractButton*>(widget))
            order << button->text();
        else
            order << widget->metaObject()->className();
    }
    EXPECT_EQ(order,
              QStringList({"Database Authenticated", "QLineEdit", "QLineEdit",
                           "OS Authenticated connection as SYSDBA", "&Help", "Next >", "Cancel"}));
}

TEST_F(WizardHostTest, Help) {
    WriteScripts({"exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Click(IDC_HELP_BUTTON);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "No help avalible now");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes[0].caption, "");
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(WizardHostTest, AboutBoxFromTheWindowMenu) {
    WriteScripts({"exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    // The window menu is the dialog's action list, shown as its context menu.
    ASSERT_EQ(dlg.contextMenuPolicy(), Qt::ActionsContextMenu);
    ASSERT_EQ(dlg.actions().size(), 1);
    QAction* about = dlg.actions().front();
    EXPECT_EQ(about->text(), "&About plusrun...");

    QString title;
    QStringList labels;
    QImage icon;
    ModalDriver driver;
    // Runs when the About box is shown: it records the title, every label's text and the label
    // pixmap, saves a screenshot and closes the box with OK.
    driver.Then([&](QWidget* box) {
        title = box->windowTitle();
        for (const QLabel* label : box->findChildren<QLabel*>()) {
            labels << label->text();
            if (!label->pixmap().isNull())
                icon = label->pixmap().toImage();
        }
        SaveScreenshot(box, "plusrun_about");
        static_cast<TemplateDialog*>(box)->GetDlgItemAs<QAbstractButton>(IDOK)->click();
    });
    about->trigger();
    // The queued step was used up, so the About box was shown.
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(title, "About plusrun");
    EXPECT_TRUE(labels.contains("plusrun Version " PROJECT_VERSION_TEXT));
    // The program's icon, the same as the window's.
    ASSERT_FALSE(icon.isNull());
    // The window icon is rendered at the label pixmap's size, so the two images can be compared
    // pixel for pixel.
    EXPECT_EQ(icon, dlg.windowIcon().pixmap(icon.size()).toImage());
    EXPECT_TRUE(dlg.isVisible());
}

} // namespace
