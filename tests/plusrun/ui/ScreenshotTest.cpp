#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "tests/support/gui/GuiTestUtil.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QApplication>
#include <QGuiApplication>
#include <QScreen>
#include <QTimer>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

namespace {

using ScreenshotTest = WizardFixture;

// The window's picture, and under a real display also what the screen shows of it (the
// window as the display server has it, frame included).
QString SaveShot(QWidget* window, const QString& name) {
    const QString path = SaveScreenshot(window, name);
    if (QGuiApplication::platformName() == QStringLiteral("xcb")) {
        QApplication::processEvents();
        const QRect frame = window->frameGeometry();
        const QPixmap screen =
            window->screen()->grabWindow(0, frame.x(), frame.y(), frame.width(), frame.height());
        screen.save(QString(path).replace(QStringLiteral(".png"), QStringLiteral("_screen.png")));
    }
    return path;
}

// Pictures of the three pages in <build>/screenshots, to look at: texts readable, nothing
// overlapping or cut, the layout of the templates.
TEST_F(ScreenshotTest, ThreePages) {
    WriteScripts({"print \\nSQL*Plus: Release 10.2.0.1.0 - Production\\n\\nConnected.\\n\nexit\n",
                  "print Table created.\\n\\n\\tIndex created.\\n\nexit\n",
                  "print 12 rows created.\\n\nsleep 300\nexit\n"});
    m_folder.Write("part1.bat", m_folder.Read("part1.bat") + "x %4 @missing.sql\r\n");
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    EXPECT_FALSE(SaveScreenshot(&dlg, "plusrun_connection").isEmpty());

    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_DB_AUTH)->click();
    Page(0).SetDlgItemText(IDC_EDIT_USER, "scott");
    Page(0).SetDlgItemText(IDC_EDIT_PASSWORD, "tiger");
    EXPECT_FALSE(SaveScreenshot(&dlg, "plusrun_connection_database").isEmpty());
    Page(0).GetDlgItemAs<QAbstractButton>(IDC_RADIO_OS_AUTH)->click();

    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);
    EXPECT_FALSE(SaveScreenshot(&dlg, "plusrun_scripts").isEmpty());

    // One picture while the third script runs, one at the end.
    QString running;
    QTimer whileRunning;
    whileRunning.setInterval(2);
    QObject::connect(&whileRunning, &QTimer::timeout, [&] {
        if (running.isEmpty() && DiagnosticsRows().contains("12 rows created."))
            running = SaveScreenshot(&dlg, "plusrun_diagnostics_running");
    });
    whileRunning.start();
    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 2);
    EXPECT_FALSE(running.isEmpty());
    EXPECT_FALSE(SaveScreenshot(&dlg, "plusrun_diagnostics").isEmpty());
}

TEST_F(ScreenshotTest, Plus80Caption) {
    WriteScripts({"exit\n"});
    InstallClient({"plus80"});
    CplusrunDlg& dlg = OpenWizard();
    EXPECT_FALSE(SaveScreenshot(&dlg, "plusrun_connection_plus80").isEmpty());
}

// The connection test as it runs: its status and busy bar, Next disabled.
TEST_F(ScreenshotTest, ConnectionTestRunning) {
    WriteScripts({"PROMPT Table created.\nsleep 600\nexit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
    QString shot;
    QTimer whileTesting;
    whileTesting.setInterval(20);
    QObject::connect(&whileTesting, &QTimer::timeout, [&] {
        if (shot.isEmpty() && DiagnosticsRows().contains("Table created."))
            shot = SaveShot(&dlg, "plusrun_connection_test_running");
    });
    whileTesting.start();
    Navigate(IDC_WIZ_NEXT);
    EXPECT_FALSE(shot.isEmpty());
}

// The end of a run stopped by an Oracle error, and of one the user stopped.
TEST_F(ScreenshotTest, StoppedByError) {
    WriteScripts({"PROMPT Table created.\nexit\n",
                  "PROMPT 1 row created.\nprint ERROR at line 1:\\nORA-01031: insufficient "
                  "privileges\\n\nexit\n",
                  "exit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    RunToTheEnd();
    EXPECT_FALSE(SaveShot(&dlg, "plusrun_stopped_by_error").isEmpty());
}

TEST_F(ScreenshotTest, StoppedByUser) {
    WriteScripts({"PROMPT Table created.\nexit\n", "PROMPT 1 row created.\nsleep 500\nexit\n",
                  "exit\n", "exit\n"});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Navigate(IDC_WIZ_NEXT);
    m_messages.Answer(IDYES);
    QTimer watch;
    watch.setInterval(5);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (m_messages.Boxes().empty() && DiagnosticsRows().contains("1 row created."))
            Click(IDC_CANCEL_RUN);
    });
    watch.start();
    Navigate(IDC_WIZ_NEXT);
    watch.stop();
    // The end stays until the user closes the wizard.
    ASSERT_TRUE(dlg.isVisible());
    EXPECT_TRUE(DiagnosticsRows().contains("Not run: s4.sql"));
    EXPECT_FALSE(SaveShot(&dlg, "plusrun_stopped_by_user").isEmpty());
}

} // namespace
