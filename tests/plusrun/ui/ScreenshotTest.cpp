#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "tests/support/gui/GuiTestUtil.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QTimer>
#include <gtest/gtest.h>

namespace {

using ScreenshotTest = WizardFixture;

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

    Click(IDC_WIZ_NEXT);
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
    Click(IDC_WIZ_NEXT);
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

} // namespace
