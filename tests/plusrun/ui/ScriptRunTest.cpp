#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "wizard/WizardHost.h"

#include <QProgressBar>
#include <QTimer>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::Not;

namespace {

// Calls action once, from the event loop the run keeps going, as soon as pred holds.
class WhenDuringRun {
public:
    WhenDuringRun(std::function<bool()> pred, std::function<void()> action)
        : m_pred(std::move(pred)), m_action(std::move(action)) {
        m_timer.setInterval(2);
        QObject::connect(&m_timer, &QTimer::timeout, [this] {
            if (!m_bDone && m_pred()) {
                m_bDone = true;
                m_action();
            }
        });
        m_timer.start();
    }
    bool Done() const { return m_bDone; }

private:
    QTimer m_timer;
    std::function<bool()> m_pred;
    std::function<void()> m_action;
    bool m_bDone = false;
};

class ScriptRunTest : public WizardFixture {
protected:
    // Script N prints "script N" and ends.
    static std::string Script(int n, const std::string& more = "") {
        return "PROMPT script " + std::to_string(n) + "\n" + more + "exit\n";
    }
    QString LogPathRow() const {
        return "Log-file saved to : " + QString::fromStdString(m_folder.Path()) + "plusrun.log";
    }
    QProgressBar* ProgressBar() { return Page(2).GetDlgItemAs<QProgressBar>(IDC_PROGRESS); }
    // The state of the buttons: shown and enabled.
    std::string Buttons() {
        std::string state;
        for (const auto& [id, name] :
             std::initializer_list<std::pair<int, const char*>>{{IDC_WIZ_BACK, "back"},
                                                                {IDC_WIZ_NEXT, "next"},
                                                                {IDC_WIZ_FINISH, "finish"},
                                                                {IDC_CANCEL_RUN, "cancel"},
                                                                {IDC_HELP_BUTTON, "help"}}) {
            QWidget* button = m_pDlg->GetDlgItem(id);
            if (!button->isVisibleTo(m_pDlg.get()))
                continue;
            state += std::string(state.empty() ? "" : " ") + name +
                     (button->isEnabled() ? "" : "(disabled)");
        }
        return state;
    }
};

TEST_F(ScriptRunTest, ThreeScriptsWithTheirProgress) {
    WriteScripts({Script(1), Script(2), Script(3, "sleep 300\n")});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Click(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);

    // The progress text as it changes during the run.
    QStringList texts;
    std::string runningButtons;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (texts.isEmpty() || texts.back() != ProgressText())
            texts << ProgressText();
        if (runningButtons.empty())
            runningButtons = Buttons();
    });
    watch.start();
    Click(IDC_WIZ_NEXT);
    watch.stop();
    texts << ProgressText();
    texts.removeDuplicates();

    EXPECT_EQ(dlg.m_nCurPage, 2);
    EXPECT_EQ(runningButtons, "back(disabled) finish(disabled) cancel help");
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
    EXPECT_THAT(texts,
                ElementsAre("Common progress", "Common progress (2/3)", "Common progress (3/3)"));
    EXPECT_EQ(DiagnosticsRows(), QStringList({"", "script 1", "", "script 2", "", "script 3",
                                              "------", LogPathRow()}));
    // The bar moved once per script of the run and is hidden at the end.
    EXPECT_EQ(ProgressBar()->maximum(), 3);
    EXPECT_EQ(ProgressBar()->value(), 2);
    EXPECT_FALSE(ProgressBar()->isVisibleTo(&Page(2)));
    EXPECT_THAT(LogEntries(), ElementsAre("script 1\n", "script 2\n", "script 3\n"));
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_TRUE(dlg.isVisible());

    Click(IDC_WIZ_FINISH);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDOK);
}

TEST_F(ScriptRunTest, RunsInTheClientFolder) {
    WriteScripts({Script(1), "cwd\nexit\n"});
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    EXPECT_TRUE(
        DiagnosticsRows().contains("cwd: " + QString::fromStdString(m_folder.Path()) + "bin"));
}

TEST_F(ScriptRunTest, OneScriptRunsNothingMore) {
    WriteScripts({Script(1)});
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    EXPECT_EQ(DiagnosticsRows(), QStringList({"", "script 1", "------", LogPathRow()}));
    EXPECT_EQ(ProgressText(), "Common progress");
    EXPECT_FALSE(ProgressBar()->isVisibleTo(&Page(2)));
    EXPECT_EQ(LogEntries().size(), 1u);
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
}

TEST_F(ScriptRunTest, LongOutputArrivesWholeAndInOrder) {
    // 100000 lines of 63 characters, then one more.
    WriteScripts({Script(1), "flood-stdout 6400000\nPROMPT last line\nexit\n", Script(3)});
    InstallClient();
    OpenWizard();
    RunToTheEnd();

    const QStringList rows = DiagnosticsRows();
    ASSERT_EQ(rows.size(), 100008);
    EXPECT_EQ(rows.mid(0, 4), QStringList({"", "script 1", "", QString(63, 'x')}));
    EXPECT_EQ(rows.count(QString(63, 'x')), 100000);
    EXPECT_EQ(rows.mid(100003), QStringList({"last line", "", "script 3", "------", LogPathRow()}));
}

TEST_F(ScriptRunTest, RecognisedErrorInTheSecondOfFour) {
    WriteScripts({Script(1),
                  "PROMPT script 2\nprint ERROR at line 1:\\nORA-01031: insufficient privileges\n"
                  "sleep 30000\nPROMPT never\nexit\n",
                  Script(3), Script(4)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    RunToTheEnd();

    // The line that stopped the script is shown although it has no line end.
    EXPECT_EQ(DiagnosticsRows(),
              QStringList({"", "script 1", "", "script 2", "ERROR at line 1:",
                           "ORA-01031: insufficient privileges", "------", LogPathRow()}));
    EXPECT_EQ(ProgressText(), "Common progress (2/4)");
    ASSERT_EQ(LogEntries().size(), 2u);
    EXPECT_THAT(LogEntries()[1], Not(HasSubstr("never")));
    EXPECT_TRUE(m_bStopRun);
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
    EXPECT_TRUE(dlg.isVisible());
}

TEST_F(ScriptRunTest, CancelDuringTheThirdOfFive) {
    WriteScripts(
        {Script(1), Script(2), Script(3, "sleep 1000\nPROMPT end of 3\n"), Script(4), Script(5)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Click(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);

    bool bVisibleAfterCancel = false;
    WhenDuringRun cancel([&] { return DiagnosticsRows().contains("script 3"); },
                         [&] {
                             Click(IDC_CANCEL_RUN);
                             bVisibleAfterCancel = dlg.isVisible();
                         });
    Click(IDC_WIZ_NEXT);

    ASSERT_TRUE(cancel.Done());
    // The wizard stays until the run has wound down; the third script ran to its end.
    EXPECT_TRUE(bVisibleAfterCancel);
    EXPECT_EQ(DiagnosticsRows(), QStringList({"", "script 1", "", "script 2", "", "script 3",
                                              "end of 3", "------", LogPathRow()}));
    EXPECT_EQ(ProgressText(), "Common progress (3/5)");
    EXPECT_THAT(LogEntries(), ElementsAre("script 1\n", "script 2\n", "script 3\nend of 3\n"));
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(ScriptRunTest, CloseBoxDuringTheRunLetsItFinish) {
    WriteScripts({Script(1), Script(2, "sleep 500\n"), Script(3), Script(4)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Click(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);

    WhenDuringRun close([&] { return DiagnosticsRows().contains("script 2"); },
                        [&] { dlg.close(); });
    Click(IDC_WIZ_NEXT);

    ASSERT_TRUE(close.Done());
    EXPECT_FALSE(m_bStopRun);
    EXPECT_EQ(LogEntries().size(), 4u);
    EXPECT_EQ(DiagnosticsRows().back(), LogPathRow());
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

TEST_F(ScriptRunTest, HelpAnswersDuringTheRun) {
    WriteScripts({Script(1), Script(2, "sleep 500\n")});
    InstallClient();
    OpenWizard();
    Click(IDC_WIZ_NEXT);

    WhenDuringRun help([&] { return DiagnosticsRows().contains("script 2"); },
                       [&] { Click(IDC_HELP_BUTTON); });
    Click(IDC_WIZ_NEXT);

    ASSERT_TRUE(help.Done());
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_messages.Boxes()[0].text, "No help avalible now");
    EXPECT_EQ(m_messages.Boxes()[0].icon, MessageIcon::Question);
    EXPECT_EQ(DiagnosticsRows().back(), LogPathRow());
}

TEST_F(ScriptRunTest, WindowsWrittenFolderRunsEveryScriptInOrder) {
    // Upper-case names, '\' in paths, CR LF, a called batch file in a subfolder.
    m_folder.Write("COMMIT_ALL.BAT", "@echo off\r\n"
                                     "call TABLES.BAT %1 %2 %3 %4\r\n"
                                     "call Data\\Part2.Bat %1 %2 %3 %4\r\n");
    m_folder.Write("Tables.bat", "sqlplus %1/%2@%3 %4 @TABLES.SQL\r\n");
    m_folder.Write("DATA/PART2.BAT", "sqlplus %1/%2@%3 %4 @data\\DATA_DEPT.sql\r\n"
                                     "sqlplus %1/%2@%3 %4 @Data\\data_emp.SQL\r\n");
    m_folder.Write("tables.sql", Script(1));
    m_folder.Write("DATA/data_dept.sql", Script(2));
    m_folder.Write("DATA/Data_Emp.sql", Script(3));
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    EXPECT_EQ(DiagnosticsRows(), QStringList({"", "script 1", "", "script 2", "", "script 3",
                                              "------", LogPathRow()}));
    EXPECT_EQ(ProgressText(), "Common progress (3/3)");
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(ScriptRunTest, ErrorLinesAreCountedAtTheEnd) {
    WriteScripts({Script(1), "PROMPT ORA-00942: table or view does not exist\nexit\n", Script(3)});
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    EXPECT_EQ(
        DiagnosticsRows(),
        QStringList({"", "script 1", "", "ORA-00942: table or view does not exist", "", "script 3",
                     "3 scripts, 1 error line in s2.sql", "------", LogPathRow()}));
}

TEST_F(ScriptRunTest, CancelAtTheStartOfTheRunIsKept) {
    WriteScripts({Script(1), Script(2, "sleep 300\n"), Script(3)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Click(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);
    // The first thing the run's event loop serves, at the very start of the run: maybe
    // before the worker has reached its first script.
    QTimer::singleShot(0, [&] { Click(IDC_CANCEL_RUN); });
    Click(IDC_WIZ_NEXT);
    EXPECT_LE(LogEntries().size(), 2u);
    EXPECT_THAT(LogEntries(), Not(::testing::Contains(std::string("script 3\n"))));
    EXPECT_EQ(dlg.result(), IDCANCEL);
}

} // namespace
