#include "plusrun/ui/DiagnosticsView.h"
#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/sqlplus/StandIn.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QFontMetrics>
#include <QProgressBar>
#include <QScrollBar>
#include <QTimer>
#include <QTreeWidget>
#include <filesystem>
#include <functional>
#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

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
    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);

    // The progress text as it changes during the run.
    QStringList texts;
    std::string runningButtons;
    QTimer watch;
    watch.setInterval(2);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (texts.isEmpty() || texts.back() != ProgressText())
            texts << ProgressText();
        if (runningButtons.empty() && m_pDlg->IsBusy())
            runningButtons = Buttons();
    });
    watch.start();
    Navigate(IDC_WIZ_NEXT);
    watch.stop();
    texts << ProgressText();
    texts.removeDuplicates();
    // The label's text before the run changes at once as the run starts: it may not be seen.
    texts.removeAll("Common progress");

    EXPECT_EQ(dlg.m_nCurPage, 2);
    EXPECT_EQ(runningButtons, "back(disabled) finish(disabled) cancel help");
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
    // The count stands beside the bar from the first script on: the connection test's.
    EXPECT_THAT(texts, ElementsAre("Common progress (1/3)", "Common progress (2/3)",
                                   "Common progress (3/3)"));
    EXPECT_EQ(DiagnosticsRows(), QStringList({"script 1", "", "script 2", "", "script 3", "------",
                                              LogPathRow(), "Completed: 3 scripts ran"}));
    // The bar stands at k of n beside "(k/n)": all three at the end, where it is hidden.
    EXPECT_EQ(ProgressBar()->maximum(), 3);
    EXPECT_EQ(ProgressBar()->value(), 3);
    EXPECT_FALSE(ProgressBar()->isVisibleTo(&Page(2)));
    EXPECT_THAT(LogEntries(), ElementsAre("script 1\n", "script 2\n", "script 3\n",
                                          "Completed: 3 scripts ran\n"));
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
    EXPECT_EQ(DiagnosticsRows(),
              QStringList({"script 1", "------", LogPathRow(), "Completed: 1 script ran"}));
    EXPECT_EQ(ProgressText(), "Common progress (1/1)");
    EXPECT_FALSE(ProgressBar()->isVisibleTo(&Page(2)));
    EXPECT_THAT(LogEntries(), ElementsAre("script 1\n", "Completed: 1 script ran\n"));
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
}

TEST_F(ScriptRunTest, LongOutputArrivesWholeAndInOrder) {
    // 90000 lines of 63 characters, then one more: all within the list's bound.
    WriteScripts({Script(1), "flood-stdout 5760000\nPROMPT last line\nexit\n", Script(3)});
    InstallClient();
    OpenWizard();
    RunToTheEnd();

    const QStringList rows = DiagnosticsRows();
    ASSERT_EQ(rows.size(), 90008);
    EXPECT_EQ(rows.mid(0, 3), QStringList({"script 1", "", QString(63, 'x')}));
    EXPECT_EQ(rows.count(QString(63, 'x')), 90000);
    EXPECT_EQ(rows.mid(90002), QStringList({"last line", "", "script 3", "------", LogPathRow(),
                                            "Completed: 3 scripts ran"}));
}

TEST_F(ScriptRunTest, RecognisedErrorInTheSecondOfFour) {
    WriteScripts({Script(1),
                  "PROMPT script 2\nprint ERROR at line 1:\\nORA-01031: insufficient privileges\n"
                  "sleep 30000\nPROMPT never\nexit\n",
                  Script(3), Script(4)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    RunToTheEnd();

    // The line that stopped the script is shown although it has no line end; the end row
    // names what stopped the run and the scripts that never ran.
    EXPECT_EQ(DiagnosticsRows(),
              QStringList({"script 1", "", "script 2",
                           "ERROR at line 1:", "ORA-01031: insufficient privileges", "------",
                           LogPathRow(), "Stopped by ORA-01031 in s2.sql: 2 scripts not run",
                           "Not run: s3.sql", "Not run: s4.sql"}));
    // The bar stands where the words do: two of four.
    EXPECT_EQ(ProgressText(), "Common progress (2/4)");
    EXPECT_EQ(ProgressBar()->maximum(), 4);
    EXPECT_EQ(ProgressBar()->value(), 2);
    ASSERT_EQ(LogEntries().size(), 3u);
    EXPECT_THAT(LogEntries()[1], Not(HasSubstr("never")));
    EXPECT_EQ(LogEntries()[2], "Stopped by ORA-01031 in s2.sql: 2 scripts not run\n"
                               "Not run: s3.sql\nNot run: s4.sql\n");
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
    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);

    m_messages.Answer(IDYES);
    bool bVisibleAfterCancel = false;
    QString lastRowAfterCancel;
    WhenDuringRun cancel([&] { return DiagnosticsRows().contains("script 3"); },
                         [&] {
                             Click(IDC_CANCEL_RUN);
                             bVisibleAfterCancel = dlg.isVisible();
                             lastRowAfterCancel = DiagnosticsRows().back();
                         });
    const QString endRow = "Stopped by the user after s3.sql: 2 scripts not run";
    Navigate(IDC_WIZ_NEXT);

    ASSERT_TRUE(cancel.Done());
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "Stop after the current script?\nSQL*Plus runs the script in "
                             "progress to its end; no further script is started.");
    EXPECT_EQ(boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes[0].defaultAnswer, IDNO);
    // At once a row says what happens; the wizard stays, through the third script's end
    // and after it with the end rows (checked below).
    EXPECT_TRUE(bVisibleAfterCancel);
    EXPECT_EQ(lastRowAfterCancel, "Stopping after the current script\u2026");
    EXPECT_EQ(DiagnosticsRows(),
              QStringList({"script 1", "", "script 2", "", "script 3",
                           "Stopping after the current script\u2026", "end of 3", "------",
                           LogPathRow(), endRow, "Not run: s4.sql", "Not run: s5.sql"}));
    EXPECT_EQ(ProgressText(), "Common progress (3/5)");
    EXPECT_THAT(LogEntries(),
                ElementsAre("script 1\n", "script 2\n", "script 3\nend of 3\n",
                            endRow.toStdString() + "\nNot run: s4.sql\nNot run: s5.sql\n"));
    // The stopped run's end stays on the screen, Finish enabled, until the user closes it.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
    Click(IDC_WIZ_FINISH);
    EXPECT_FALSE(dlg.isVisible());
    EXPECT_EQ(dlg.result(), IDOK);
}

// Ways the user asks to end the wizard during the run.
struct EndRequest {
    const char* name;
    std::function<void(CplusrunDlg& dlg)> ask;
};

class EndRequestDuringRunTest : public ScriptRunTest,
                                public ::testing::WithParamInterface<EndRequest> {};

TEST_P(EndRequestDuringRunTest, AsksToStopAndAnsweredNoGoesOn) {
    WriteScripts({Script(1), Script(2, "sleep 300\n"), Script(3)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Navigate(IDC_WIZ_NEXT);
    m_messages.Answer(IDNO);
    WhenDuringRun ask([&] { return DiagnosticsRows().contains("script 2"); },
                      [&] { GetParam().ask(dlg); });
    Navigate(IDC_WIZ_NEXT);
    ASSERT_TRUE(ask.Done());
    EXPECT_EQ(m_messages.Texts(),
              QStringList({"Stop after the current script?\nSQL*Plus runs the script in "
                           "progress to its end; no further script is started."}));
    EXPECT_FALSE(DiagnosticsRows().contains("Stopping after the current script\u2026"));
    EXPECT_EQ(DiagnosticsRows().back(), "Completed: 3 scripts ran");
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_FALSE(m_bStopRun);
}

INSTANTIATE_TEST_SUITE_P(
    Ways, EndRequestDuringRunTest,
    ::testing::Values(EndRequest{"CancelButton",
                                 [](CplusrunDlg& dlg) {
                                     dlg.GetDlgItemAs<QAbstractButton>(IDC_CANCEL_RUN)->click();
                                 }},
                      EndRequest{"CloseBox", [](CplusrunDlg& dlg) { dlg.close(); }}),
    [](const ::testing::TestParamInfo<EndRequest>& info) { return info.param.name; });

TEST_F(ScriptRunTest, HelpAnswersDuringTheRun) {
    WriteScripts({Script(1), Script(2, "sleep 500\n")});
    InstallClient();
    OpenWizard();
    Navigate(IDC_WIZ_NEXT);

    WhenDuringRun help([&] { return DiagnosticsRows().contains("script 2"); },
                       [&] { Click(IDC_HELP_BUTTON); });
    Navigate(IDC_WIZ_NEXT);

    ASSERT_TRUE(help.Done());
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_messages.Boxes()[0].text, "No help avalible now");
    EXPECT_EQ(m_messages.Boxes()[0].icon, MessageIcon::Question);
    EXPECT_EQ(DiagnosticsRows().back(), "Completed: 2 scripts ran");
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
    EXPECT_EQ(DiagnosticsRows(), QStringList({"script 1", "", "script 2", "", "script 3", "------",
                                              LogPathRow(), "Completed: 3 scripts ran"}));
    EXPECT_EQ(ProgressText(), "Common progress (3/3)");
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(ScriptRunTest, ErrorLinesAreCountedAtTheEnd) {
    WriteScripts({Script(1), "PROMPT ORA-00942: table or view does not exist\nexit\n",
                  "PROMPT SP2-0734: unknown command\nPROMPT ORA-00001: unique constraint\nexit\n"});
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    EXPECT_EQ(DiagnosticsRows(),
              QStringList({"script 1", "", "ORA-00942: table or view does not exist", "",
                           "SP2-0734: unknown command", "ORA-00001: unique constraint", "------",
                           LogPathRow(),
                           "Completed: 3 scripts ran, 3 Oracle error lines: 1 in s2.sql, 2 in "
                           "s3.sql"}));
    EXPECT_EQ(LogEntries().back(),
              "Completed: 3 scripts ran, 3 Oracle error lines: 1 in s2.sql, 2 in s3.sql\n");
}

TEST_F(ScriptRunTest, CancelAtTheStartOfTheRunIsKept) {
    WriteScripts({Script(1), Script(2, "sleep 300\n"), Script(3)});
    InstallClient();
    CplusrunDlg& dlg = OpenWizard();
    Navigate(IDC_WIZ_NEXT);
    ASSERT_EQ(dlg.m_nCurPage, 1);
    // One of the first things the run's event loop serves, at the very start of the run:
    // maybe before the worker has reached its first script.
    m_messages.Answer(IDYES);
    WhenDuringRun cancel([&] { return dlg.IsBusy(); }, [&] { Click(IDC_CANCEL_RUN); });
    Navigate(IDC_WIZ_NEXT);
    ASSERT_TRUE(cancel.Done());
    EXPECT_LE(LogEntries().size(), 3u);
    EXPECT_THAT(LogEntries(), Not(::testing::Contains(std::string("script 3\n"))));
    EXPECT_THAT(LogEntries().back(), HasSubstr("Not run: s3.sql\n"));
    // The stopped run's end stays until the user closes the wizard.
    EXPECT_TRUE(dlg.isVisible());
    EXPECT_EQ(Buttons(), "finish cancel(disabled) help");
}

// The end row of a run stopped by a script SQL*Plus could not open or by a signal, in the
// style of a recognised error, with the scripts not run.
struct StopCase {
    const char* name;
    const char* second; // the second script's stand-in directives; empty: no such file
    const char* endRow;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

class StopCauseTest : public ScriptRunTest, public ::testing::WithParamInterface<StopCase> {};

TEST_P(StopCauseTest, EndRowNamesTheCauseAndTheScriptsNotRun) {
    const StopCase& c = GetParam();
    WriteScripts({Script(1), c.second, Script(3)});
    if (std::string(c.second).empty())
        std::filesystem::remove(m_folder.Path() + "s2.sql");
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    const QStringList rows = DiagnosticsRows();
    ASSERT_GE(rows.size(), 4);
    EXPECT_EQ(rows.mid(rows.size() - 4),
              QStringList({"------", LogPathRow(), c.endRow, "Not run: s3.sql"}));
    EXPECT_EQ(LogEntries().back(), std::string(c.endRow) + "\nNot run: s3.sql\n");
}

INSTANTIATE_TEST_SUITE_P(
    Causes, StopCauseTest,
    ::testing::Values(StopCase{"NotOpened", "", "Stopped by SP2-0310 in s2.sql: 1 script not run"},
                      StopCase{"Signal", "PROMPT half\nkill-self 9\n",
                               "Stopped by a signal in s2.sql: 1 script not run"},
                      StopCase{"OracleError", "print ORA-01031: insufficient privileges\n",
                               "Stopped by ORA-01031 in s2.sql: 1 script not run"}));

TEST_F(ScriptRunTest, HalfAMillionLinesKeepTheListBounded) {
    // 500000 lines of 63 characters.
    WriteScripts({Script(1), "flood-stdout 32000000\nexit\n"});
    InstallClient();
    OpenWizard();
    RunToTheEnd();

    const QStringList rows = DiagnosticsRows();
    // "script 1", the separator, 500000 lines and three end rows were shown (never the
    // blank line SQL*Plus starts with);
    // the list keeps the newest of them, at most kMaxRows, below a note that counts the
    // others.
    ASSERT_LE(rows.size(), DiagnosticsView::kMaxRows + 1);
    ASSERT_GE(rows.size(), DiagnosticsView::kKeptRows + 1);
    EXPECT_EQ(rows[0], QStringLiteral("(%1 earlier lines are not shown here; plusrun.log holds "
                                      "them all)")
                           .arg(500005 - (rows.size() - 1)));
    EXPECT_EQ(rows.count(QString(63, 'x')), rows.size() - 4);
    EXPECT_EQ(rows.mid(rows.size() - 3),
              QStringList({"------", LogPathRow(), "Completed: 2 scripts ran"}));
    // The log holds every line.
    ASSERT_EQ(LogEntries().size(), 3u);
    EXPECT_EQ(LogEntries()[1].size(), 32000000u);
}

TEST_F(ScriptRunTest, RowsAreAsTallAsTheirFont) {
    WriteScripts({Script(1), "PROMPT data_000.sql gjpqy\nexit\n"});
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    QTreeWidget* list = DiagnosticsList();
    const int fontHeight = QFontMetrics(list->font()).height();
    // The empty separator row is the first row, which sets the height of all.
    for (int i : {0, 1, 3}) {
        EXPECT_GT(list->visualItemRect(list->topLevelItem(i)).height(), fontHeight) << "row " << i;
    }
}

TEST_F(ScriptRunTest, ListFollowsNewRowsToTheLast) {
    WriteScripts({Script(1), "flood-stdout 128000\nexit\n", Script(3, "sleep 200\n")});
    InstallClient();
    OpenWizard();
    RunToTheEnd();
    QTreeWidget* list = DiagnosticsList();
    const QTreeWidgetItem* last = list->topLevelItem(list->topLevelItemCount() - 1);
    EXPECT_EQ(last->text(0), "Completed: 3 scripts ran");
    EXPECT_TRUE(list->viewport()->rect().contains(list->visualItemRect(last)));
    EXPECT_EQ(list->verticalScrollBar()->value(), list->verticalScrollBar()->maximum());
}

TEST_F(ScriptRunTest, ListStaysWhereTheUserScrolled) {
    WriteScripts({Script(1), "flood-stdout 128000\nPROMPT flooded\nexit\n",
                  Script(3, "sleep 300\nflood-stdout 6400\n")});
    InstallClient();
    OpenWizard();
    Navigate(IDC_WIZ_NEXT);
    WhenDuringRun scrollUp([&] { return DiagnosticsRows().contains("flooded"); },
                           [&] {
                               // Laid out as the user sees it, then scrolled to the top.
                               DiagnosticsList()->scrollToBottom();
                               DiagnosticsList()->verticalScrollBar()->setValue(0);
                           });
    Navigate(IDC_WIZ_NEXT);
    ASSERT_TRUE(scrollUp.Done());
    EXPECT_EQ(DiagnosticsList()->verticalScrollBar()->value(), 0);
    EXPECT_GT(DiagnosticsList()->verticalScrollBar()->maximum(), 0);
}

TEST_F(ScriptRunTest, FailedLogWriteIsShown) {
    WriteScripts({Script(1), Script(2)});
    InstallClient();
    InstallStandInFreeOfSizeLimit(m_folder);
    // A full disk for the wizard: the log opens, and every write fails once it reaches the
    // disk.
    const FileSizeLimit full(0);
    ASSERT_TRUE(full.IsSet());
    CplusrunDlg& dlg = OpenWizard();
    RunToTheEnd();
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text.toStdString(), "The session log could not be written:\n" +
                                               m_folder.Path() +
                                               "plusrun.log\nIt may lack output from then on; "
                                               "the diagnostics list shows what SQL*Plus printed.");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Exclamation);
    EXPECT_EQ(boxes[0].owner, &dlg);
    // The run went on: the list holds everything.
    EXPECT_EQ(DiagnosticsRows().back(), "Completed: 2 scripts ran");
}

// A folder whose last load stopped: the wizard offers to take it up at the script that
// stopped it, which then runs as the connection test, when the logon is the one the load
// ran with.
class ResumeTest : public ScriptRunTest {
protected:
    void SetUp() override {
        WriteScripts({Script(1), Script(2), Script(3), Script(4)});
        m_folder.Write("plusrun.log", kStoppedLoad);
        InstallClient();
    }
    static constexpr const char* kStoppedLoad =
        "[10:00:00-01] Load into database , OS authentication\n"
        "[10:00:00-02] Script 1 of 4 starts: s1.sql\n[10:00:00-03] script 1\n"
        "[10:00:00-04] Script 2 of 4 starts: s2.sql\n[10:00:00-05] Stopped by ORA-01031 in "
        "s2.sql: 2 scripts not run\nNot run: s3.sql\nNot run: s4.sql\n";
};

TEST_F(ResumeTest, YesStartsAtTheStoppedScript) {
    m_messages.Answer(IDYES);
    OpenWizard();
    RunToTheEnd();
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "The last load recorded in plusrun.log stopped at s2.sql.\nStart "
                             "there, skipping the scripts before it? (No starts from the first "
                             "script.)\ns2.sql stopped part-way; what it committed is kept; it "
                             "runs again from its start");
    EXPECT_EQ(boxes[0].buttons, MessageButtons::YesNo);
    // The diagnostics say what was skipped and what runs again, as the log does; the list
    // page marks the skipped script.
    EXPECT_EQ(DiagnosticsRows(),
              QStringList({"Skipped: s1.sql",
                           "s2.sql stopped part-way; what it committed is kept; it runs again "
                           "from its start",
                           "", "script 2", "", "script 3", "", "script 4", "------", LogPathRow(),
                           "Completed: 3 scripts ran"}));
    auto* list = Page(1).GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    EXPECT_EQ(list->topLevelItem(0)->text(1), "skipped");
    for (int row = 1; row < 4; ++row)
        EXPECT_NE(list->topLevelItem(row)->text(1), "skipped") << row;
    // The earlier log is kept, the first script didn't run again.
    EXPECT_THAT(LogEntries(),
                ElementsAre("script 1\n",
                            "Stopped by ORA-01031 in s2.sql: 2 scripts not run\nNot run: "
                            "s3.sql\nNot run: s4.sql\n",
                            "Skipped: s1.sql\ns2.sql stopped part-way; what it committed is "
                            "kept; it runs again from its start\n",
                            "script 2\n", "script 3\n", "script 4\n",
                            "Completed: 3 scripts ran\n"));
    EXPECT_THAT(
        m_folder.Read("plusrun.log"),
        HasSubstr("] Script 2 of 4 starts: s2.sql\n[10:00:00-05] Stopped by ORA-01031 in s2.sql"));
}

TEST_F(ResumeTest, NoStartsFromTheFirst) {
    m_messages.Answer(IDNO);
    OpenWizard();
    RunToTheEnd();
    EXPECT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(DiagnosticsRows().back(), "Completed: 4 scripts ran");
    EXPECT_EQ(LogEntries().front(), "script 1\n");
    EXPECT_FALSE(DiagnosticsRows().contains("Skipped: s1.sql"));
    auto* list = Page(1).GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    for (int row = 0; row < 4; ++row)
        EXPECT_NE(list->topLevelItem(row)->text(1), "skipped") << row;
}

// Yes would skip scripts that never ran in the database now named: no offer is made.
TEST_F(ResumeTest, NoOfferForAnotherDatabase) {
    OpenWizard();
    Page(0).SetDlgItemText(IDC_EDIT_DATABASE, QStringLiteral("TEST"));
    RunToTheEnd();
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_EQ(DiagnosticsRows().back(), "Completed: 4 scripts ran");
    const std::string log = m_folder.Read("plusrun.log");
    EXPECT_THAT(log, HasSubstr("] Load into database TEST, OS authentication\n"));
    EXPECT_THAT(log, HasSubstr("] Script 1 of 4 starts: s1.sql\n"));
}

} // namespace
