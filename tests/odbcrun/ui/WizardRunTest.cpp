#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/sys/JournalFile.h"
#include "odbcrun/ui/OdbcRunPageProgress.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "tests/odbcrun/ui/UiTestSupport.h"
#include "wizard/ListView.h"
#include "wizard/UiThreadCall.h"

using namespace odbcrun;
using namespace wizard;

namespace {

class WizardRunTest : public WizardTest {
protected:
    // Lists the scripts (name, text) in a fresh folder.
    void List(const std::vector<std::pair<std::string, std::string>>& scripts) {
        m_scripts.m_strScriptDir = m_folder.Dir();
        m_scripts.m_arrScripts.clear();
        for (const auto& [name, text] : scripts) {
            if (!text.empty())
                m_folder.Write(name, text);
            m_scripts.m_arrScripts.push_back(FromUtf8(name));
        }
    }

    COdbcRunPageScripts& Scripts() { return PageAt<COdbcRunPageScripts>(2); }
    COdbcRunPageProgress& Progress() { return PageAt<COdbcRunPageProgress>(3); }

    // Goes to the script list page, sets its choices and presses Next: the run.
    void Run(bool ignoreErrors = true, const std::string& log = "") {
        GoToPage(2);
        Scripts().CheckDlgButton(IDC_CHECK_IGNORE, ignoreErrors);
        Scripts().SetDlgItemText(IDC_EDIT_ERRORLOG, QString::fromStdString(log));
        Navigate(Wizard(), IDC_WIZ_NEXT);
    }

    std::vector<QStringList> Rows() {
        std::vector<QStringList> rows;
        QTreeWidget* list = Progress().m_listDiagnostics;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back({GetListItemText(list, i, 0), GetListItemText(list, i, 1),
                            GetListItemText(list, i, 2)});
        return rows;
    }

    // The statements the scripts sent: the journal table's own statements and queries, and
    // the record each batch carries into it, left out.
    std::vector<std::u16string> Statements() {
        std::vector<std::u16string> statements;
        for (const auto& call : m_connection.Calls()) {
            const bool journalTable =
                call.starts_with(u"query:") || call.starts_with(u"select run_id,") ||
                call.starts_with(u"record:") || call.ends_with(u" odbcrun_journal") ||
                call.starts_with(u"create table odbcrun_journal ") ||
                call.starts_with(u"delete from odbcrun_journal ");
            if (call != u"databases" && !call.starts_with(u"trusted:") &&
                !call.starts_with(u" use ") && !journalTable)
                statements.push_back(call);
        }
        return statements;
    }
    // Whether the statement was sent carrying the record of batch `batch` of entry `entry`
    // of the run `run`.
    bool SentWithRecord(const std::u16string& statement, const std::string& run, int entry,
                        uint64_t batch) {
        const std::u16string record =
            u"record:insert into odbcrun_journal (run_id, entry_no, batch_no, text_offset) "
            u"values ('" +
            FromUtf8(run) + u"', " + FromUtf8(std::to_string(entry)) + u", " +
            FromUtf8(std::to_string(batch)) + u", ";
        const std::vector<std::u16string> calls = m_connection.Calls();
        for (size_t at = 0; at + 1 < calls.size(); ++at) {
            if (calls[at] == statement && calls[at + 1].starts_with(record))
                return true;
        }
        return false;
    }
    // A journal's text with its run id read as "r1": a new run's id is drawn anew each time.
    static std::string WithRunR1(std::string text) {
        const size_t run = text.find("\nrun ");
        const size_t end = run == std::string::npos ? run : text.find('\n', run + 1);
        return end == std::string::npos ? text : text.replace(run, end - run, "\nrun r1");
    }

    // Text of the UTF-16 error log.
    std::u16string ReadLog(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        const std::string bytes((std::istreambuf_iterator<char>(in)),
                                std::istreambuf_iterator<char>());
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          static_cast<unsigned char>(bytes[i + 1]) << 8);
        return text;
    }

    ScriptFolder m_folder;
};

TEST_F(WizardRunTest, ARunShowsARowPerEntryAndFillsTheBars) {
    List({{"a.sql", "insert 1\ngo\ninsert 2\n"},
          {"missing.sql", ""},
          {"b.sql", "insert 3\ngo\nfail 4\n"}});
    const std::string log = m_folder.File("errors.log");
    m_connection.m_onExecute = [](const std::u16string& statement) {
        return statement.starts_with(u"fail") ? 1 : 0;
    };

    Run(true, log);

    EXPECT_EQ(Wizard().m_nCurPage, 3);
    EXPECT_EQ(VisiblePage(), 3);
    const std::vector<QStringList> expected = {
        {"a.sql", "2", "0"}, {"File not found: 'missing.sql'", "", ""}, {"b.sql", "1", "1"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Progress().m_progressTotal->value(), 100);
    EXPECT_EQ(Progress().m_progressFile->value(), 100);
    EXPECT_EQ(Statements(),
              (std::vector<std::u16string>{u"insert 1", u"insert 2", u"insert 3", u"fail 4"}));
    EXPECT_EQ(ReadLog(log), u"/* ===== File '" + FromUtf8(m_folder.File("b.sql")) +
                                u"' ===== */\r\nfail 4\r\n/* " + m_connection.m_strError +
                                u" */\r\n");
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_IDLE);
    EXPECT_TRUE(m_messages.Boxes().empty());
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-page3-progress"));
}

// With "Merge single-row INSERTs" ticked a batch's INSERTs go merged; a batch refused merged is
// rolled back and goes as written, and counts as it would without the box.
TEST_F(WizardRunTest, TheMergeBoxSendsInsertsMergedAndARefusedBatchAsWritten) {
    List({{"a.sql", "insert into t values (1);\ninsert into t values (2);\ngo\n"
                    "insert into t values (3);\ninsert into t values ('x');\n"
                    "insert into t values (4);\ninsert into t values (5);\n"}});
    m_connection.m_onExecute = [](const std::u16string& statement) {
        return statement.find(u"(4),(5)") != std::u16string::npos ? 1 : 0;
    };
    GoToPage(2);
    Scripts().CheckDlgButton(IDC_CHECK_MERGE, true);

    Run();

    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"a.sql", "2", "0"}}));
    // The splitter ends a batch's lines with CR LF.
    EXPECT_EQ(Statements(), (std::vector<std::u16string>{
                                u"insert into t values (1),(2);",
                                u"insert into t values (3);\r\ninsert into t values ('x');\r\n"
                                u"insert into t values (4),(5);",
                                u"rollback",
                                u"insert into t values (3);\r\ninsert into t values ('x');\r\n"
                                u"insert into t values (4);\r\ninsert into t values (5);"}));
}

TEST_F(WizardRunTest, BackAndNextAreLockedDuringARunAndFreedAfterIt) {
    List({{"a.sql", "insert 1\n"}});
    HostButtons during{};
    int stateDuring = 99;
    m_connection.m_onExecute = [&](const std::u16string&) {
        CallOnUiThread([&] {
            during = ReadHostButtons(Wizard());
            stateDuring = g_nRunState.load();
        });
        return 0;
    };
    Run();

    EXPECT_EQ(stateDuring, RUN_STATE_RUNNING);
    EXPECT_FALSE(during.backEnabled);
    EXPECT_FALSE(during.nextEnabled);
    EXPECT_TRUE(during.finishEnabled);
    EXPECT_TRUE(during.cancelEnabled);

    const HostButtons after = ReadHostButtons(Wizard());
    EXPECT_TRUE(after.backShown);
    EXPECT_FALSE(after.nextShown);
    EXPECT_TRUE(after.finishShown);
    EXPECT_TRUE(after.backEnabled);
    EXPECT_TRUE(after.nextEnabled);
    EXPECT_TRUE(after.finishEnabled);
    EXPECT_TRUE(after.cancelEnabled);
}

TEST_F(WizardRunTest, AnEmptyListEndsTheRunAtOnce) {
    List({});
    Run();
    EXPECT_TRUE(Rows().empty());
    EXPECT_EQ(Progress().m_progressTotal->value(), 100);
    EXPECT_TRUE(ReadHostButtons(Wizard()).backEnabled);
    EXPECT_TRUE(Statements().empty());
}

TEST_F(WizardRunTest, CancelDuringARunAsksAndStopsOnlyOnYes) {
    List({{"s1.sql", "s1 first\ngo\ns1 second\n"},
          {"s2.sql", "s2 first\ngo\ns2 second\n"},
          {"s3.sql", "s3 first\n"}});
    int stateAfterNo = 99, stateAfterYes = 99;
    size_t boxesAfterSecondCancel = 0;
    bool openAfterSecondCancel = false;
    m_connection.m_onExecute = [&](const std::u16string& statement) {
        if (statement == u"s1 first") {
            CallOnUiThread([&] {
                m_messages.Answer(IDNO);
                Click(Wizard(), IDCANCEL);
                stateAfterNo = g_nRunState.load();
            });
        } else if (statement == u"s2 first") {
            CallOnUiThread([&] {
                m_messages.Answer(IDYES);
                Click(Wizard(), IDCANCEL);
                stateAfterYes = g_nRunState.load();
                Click(Wizard(), IDCANCEL);
                boxesAfterSecondCancel = m_messages.Boxes().size();
                openAfterSecondCancel = Wizard().isVisible();
            });
        }
        return 0;
    };

    Run();

    EXPECT_EQ(stateAfterNo, RUN_STATE_RUNNING);
    EXPECT_EQ(stateAfterYes, RUN_STATE_STOP);
    EXPECT_EQ(boxesAfterSecondCancel, 2u) << "a second Cancel asks nothing";
    EXPECT_TRUE(openAfterSecondCancel);
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 2u);
    EXPECT_EQ(boxes[0].text, QStringLiteral("Do you wish to break execution?"));
    EXPECT_EQ(boxes[0].caption, QStringLiteral("Warning!"));
    EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes[0].defaultAnswer, IDNO);

    EXPECT_EQ(Statements(), (std::vector<std::u16string>{u"s1 first", u"s1 second", u"s2 first"}));
    // The end is honest: the interrupted script shows what it did, the one never reached
    // is listed, neither bar is full, and the page says how the run ended.
    const std::vector<QStringList> expected = {
        {"s1.sql", "2", "0"}, {"s2.sql (stopped)", "1", "0"}, {"Not run: s3.sql", "", ""}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Progress().m_progressTotal->value(), 33);
    EXPECT_LT(Progress().m_progressFile->value(), 100);
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Stopped by you: 3 done, 0 errors in 2 entries; 1 entries not run"));
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_IDLE);
    EXPECT_TRUE(Wizard().isVisible());

    Click(Wizard(), IDCANCEL);
    EXPECT_FALSE(Wizard().isVisible());
    EXPECT_EQ(Wizard().result(), IDCANCEL);
    EXPECT_EQ(m_messages.Boxes().size(), 2u);
}

TEST_F(WizardRunTest, TheCloseBoxDuringARunIsCancel) {
    List({{"s1.sql", "s1 first\ngo\ns1 second\n"}});
    bool openAfterClose = false;
    m_connection.m_onExecute = [&](const std::u16string& statement) {
        if (statement == u"s1 first") {
            CallOnUiThread([&] {
                m_messages.Answer(IDYES);
                Wizard().close();
                openAfterClose = Wizard().isVisible();
            });
        }
        return 0;
    };
    Run();
    EXPECT_TRUE(openAfterClose);
    EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("Do you wish to break execution?")});
    EXPECT_EQ(Statements(), std::vector<std::u16string>{u"s1 first"});

    Wizard().close();
    EXPECT_FALSE(Wizard().isVisible());
    EXPECT_EQ(Wizard().result(), IDCANCEL);
}

TEST_F(WizardRunTest, BackAfterARunShowsTheScriptListAndNextRunsEverythingAgain) {
    List({{"a.sql", "insert 1\n"}, {"b.sql", "insert 2\n"}});
    Run();
    ASSERT_EQ(Rows().size(), 2u);

    Navigate(Wizard(), IDC_WIZ_BACK);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    EXPECT_EQ(VisiblePage(), 2);
    EXPECT_FALSE(ReadHostButtons(Wizard()).finishShown);

    // A second run would duplicate rows: it must be asked for, and No is the default.
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_messages.Boxes()[0].text,
              QStringLiteral("The scripts have already been run against master. Run them again?"));
    EXPECT_EQ(m_messages.Boxes()[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(m_messages.Boxes()[0].defaultAnswer, IDNO);
    EXPECT_EQ(Statements(), (std::vector<std::u16string>{u"insert 1", u"insert 2"}));

    m_messages.Answer(IDYES);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 3);
    EXPECT_EQ(Statements(),
              (std::vector<std::u16string>{u"insert 1", u"insert 2", u"insert 1", u"insert 2"}));
    const std::vector<QStringList> expected = {{"a.sql", "1", "0"}, {"b.sql", "1", "0"}};
    EXPECT_EQ(Rows(), expected);

    Click(Wizard(), IDC_WIZ_FINISH);
    EXPECT_FALSE(Wizard().isVisible());
    EXPECT_EQ(Wizard().result(), IDOK);
}

TEST_F(WizardRunTest, AFailedStatementIsCorrectedRerunOrGivenUpInTheErrorDialog) {
    List({{"a.sql", "bad 1\ngo\nbad 2\ngo\nbad 3\ngo\nbad 4\n"}});
    const std::string log = m_folder.File("errors.log");
    m_connection.m_onExecute = [](const std::u16string& statement) {
        return statement.find(u"bad") != std::u16string::npos ? 1 : 0;
    };
    const QString fixed = QStringLiteral("good 1");
    const QString edited = QStringLiteral("still bad 2");
    QString shownStatement;
    ModalDriver driver;
    // bad 1: corrected and rerun, it succeeds.
    driver.Then(AnswerErrorDialog(true, &fixed, false, [&](TemplateDialog& dialog) {
        shownStatement = dialog.GetDlgItemText(IDC_EDIT_STATEMENT);
    }));
    // bad 2: edited and rerun, fails again; rerun unchanged, fails again; given up with
    // an edit that Cancel drops.
    const QString dropped = QStringLiteral("dropped");
    driver.Then(AnswerErrorDialog(true, &edited));
    driver.Then(AnswerErrorDialog(true));
    driver.Then(AnswerErrorDialog(false, &dropped));
    // bad 3: the box is ticked and the text rerun once; its failure and bad 4 go straight
    // to the log.
    driver.Then(AnswerErrorDialog(true, nullptr, true));
    bool unexpectedDialog = false;
    driver.Then([&](QWidget* widget) {
        unexpectedDialog = true;
        Click(*qobject_cast<TemplateDialog*>(widget), IDCANCEL);
    });

    Run(false, log);

    EXPECT_FALSE(unexpectedDialog);
    EXPECT_EQ(driver.Pending(), 1u);
    EXPECT_EQ(shownStatement, QStringLiteral("bad 1"));
    EXPECT_EQ(Statements(),
              (std::vector<std::u16string>{u"bad 1", u"good 1", u"bad 2", u"still bad 2",
                                           u"still bad 2", u"bad 3", u"bad 3", u"bad 4"}));
    const std::vector<QStringList> expected = {{"a.sql", "1", "3"}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_TRUE(g_bIgnoreErrors);
    const std::u16string message = u"/* " + m_connection.m_strError + u" */\r\n";
    EXPECT_EQ(ReadLog(log), u"/* ===== File '" + FromUtf8(m_folder.File("a.sql")) +
                                u"' ===== */\r\n" + u"still bad 2\r\n" + message + u"bad 3\r\n" +
                                message + u"bad 4\r\n" + message);
}

} // namespace

namespace {

// Finish during a run is Cancel: it asks, and Yes stops the run after the statement in
// progress while the wizard stays open to show the end; No lets the run go on. After the
// run Finish closes the wizard.
TEST_F(WizardRunTest, FinishDuringARunAsksLikeCancel) {
    List({{"s1.sql", "s1 first\ngo\ns1 second\n"}, {"s2.sql", "s2 first\ngo\ns2 second\n"}});
    bool openAfterYes = false;
    m_connection.m_onExecute = [&](const std::u16string& statement) {
        CallOnUiThread([&] {
            if (statement == u"s1 first") {
                m_messages.Answer(IDNO);
                Click(Wizard(), IDC_WIZ_FINISH);
            } else if (statement == u"s2 first") {
                m_messages.Answer(IDYES);
                Click(Wizard(), IDC_WIZ_FINISH);
                openAfterYes = Wizard().isVisible();
            }
        });
        return 0;
    };

    Run();

    EXPECT_EQ(m_messages.Texts(), (QStringList{QStringLiteral("Do you wish to break execution?"),
                                               QStringLiteral("Do you wish to break execution?")}));
    EXPECT_TRUE(openAfterYes);
    EXPECT_TRUE(Wizard().isVisible());
    EXPECT_EQ(Statements(), (std::vector<std::u16string>{u"s1 first", u"s1 second", u"s2 first"}));
    const std::vector<QStringList> expected = {{"s1.sql", "2", "0"},
                                               {"s2.sql (stopped)", "1", "0"}};
    EXPECT_EQ(Rows(), expected);
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-end-stopped-by-you"));

    Click(Wizard(), IDC_WIZ_FINISH);
    EXPECT_FALSE(Wizard().isVisible());
    EXPECT_EQ(Wizard().result(), IDOK);
}

// The connection breaks in a run that shows failures: no error dialog, one message naming
// the server's text, the rows and the page's end say what happened, and where it was
// logged.
TEST_F(WizardRunTest, ALostConnectionEndsTheRunWithOneMessage) {
    List({{"a.sql", "insert 1\ngo\nbreak 2\ngo\ninsert 3\n"}, {"b.sql", "insert 4\n"}});
    const std::string log = m_folder.File("errors.log");
    m_connection.m_onExecute = [&](const std::u16string& statement) {
        if (statement.starts_with(u"break") || m_connection.m_bLost) {
            m_connection.m_bLost = true;
            return 1;
        }
        return 0;
    };
    m_connection.m_strError = u"server closed the connection unexpectedly,08S01,0";
    ModalDriver driver;
    bool dialogShown = false;
    driver.Then([&](QWidget* widget) {
        dialogShown = true;
        Click(*qobject_cast<TemplateDialog*>(widget), IDCANCEL);
    });

    Run(false, log);

    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(m_messages.Boxes().size(), 1u) << m_messages.Texts().join('|').toStdString();
    EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Connection lost"));
    EXPECT_EQ(m_messages.Boxes()[0].icon, MessageIcon::Stop);
    EXPECT_EQ(m_messages.Boxes()[0].text,
              QStringLiteral("The connection to the server was lost:\nserver closed the connection "
                             "unexpectedly,08S01,0\nThe run has stopped; 1 entries were not run."));
    EXPECT_EQ(Statements(), (std::vector<std::u16string>{u"insert 1", u"break 2"}));
    const std::vector<QStringList> expected = {{"a.sql (connection lost)", "1", "1"},
                                               {"Not run: b.sql", "", ""}};
    EXPECT_EQ(Rows(), expected);
    EXPECT_EQ(Progress().m_progressTotal->value(), 0);
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Connection lost: 1 done, 1 errors in 1 entries; 1 entries not run\n"
                             "Failed statements were logged to ") +
                  QString::fromStdString(log));
    // The batch the lost connection cut short is left to the resume, not to a rerun.
    EXPECT_EQ(ReadLog(log), u"/* ===== File '" + FromUtf8(m_folder.File("a.sql")) +
                                u"' ===== */\r\n/* ===== Left to --resume: connection lost; not "
                                u"rerun from this log ===== */\r\n-- break 2\r\n/* " +
                                m_connection.m_strError + u" */\r\n");
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-end-connection-lost"));
}

// With the default log, a bare file name, the end names the file's full path in the
// current folder; a run that logs nothing names no log.
TEST_F(WizardRunTest, TheEndNamesTheErrorLogsFullPath) {
    List({{"a.sql", "insert 1\ngo\nfail 2\n"}});
    m_connection.m_onExecute = [](const std::u16string& statement) {
        return statement.starts_with(u"fail") ? 1 : 0;
    };
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Folder());
    GoToPage(2);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    std::filesystem::current_path(saved);

    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Completed: 1 done, 1 errors in 1 entries\nFailed statements were "
                             "logged to ") +
                  QString::fromStdString(m_folder.File("qld_error.log")));
    EXPECT_EQ(Progress().m_progressTotal->value(), 100);
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-end-completed"));

    Navigate(Wizard(), IDC_WIZ_BACK);
    m_connection.m_onExecute = nullptr;
    m_messages.Answer(IDYES);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Completed: 2 done, 0 errors in 1 entries"));
}

} // namespace

// A load that stopped left its journal: the script list page asks whether to continue
// from there. Yes sends only what the stopped run had not committed and finishes the
// journal; the next time there is nothing to ask. No starts from the beginning.
TEST_F(WizardRunTest, TheScriptListPageOffersToContinueAStoppedLoad) {
    for (const bool yes : {true, false}) {
        SCOPED_TRACE(yes ? "Yes" : "No");
        List({{"a.sql", "insert 1\ngo\n"}, {"b.sql", "insert 2\ngo\ninsert 3\ngo\ninsert 4\n"}});
        m_scripts.m_strListFile = m_folder.Dir() + u"scripts.txt";
        m_folder.Write("scripts.txt", "a.sql\nb.sql\n");
        // The journalled size and time of b.sql are its own: it counts as unchanged.
        uint64_t size = 0;
        int64_t time = 0;
        ASSERT_TRUE(CJournalFile::Stamp(m_folder.Dir() + u"b.sql", size, time));
        const std::string journal =
            JournalHeaderText({"r1", m_folder.File("scripts.txt"), "fakehost", "fakedb"}) +
            JournalEntryLine(0, "a.sql") + JournalBatchLine(1, 1, 12, size, time, "b.sql") +
            JournalEndLine("stopped");
        m_folder.Write("scripts.txt.journal", journal);
        m_messages.Answer(yes ? IDYES : IDNO);
        m_connection.ClearCalls();

        Run();

        ASSERT_EQ(m_messages.Boxes().size(), 1u);
        const QString text = m_messages.Boxes()[0].text;
        EXPECT_TRUE(
            text.startsWith(QStringLiteral("A previous load stopped at b.sql, batch 1 (at ")))
            << text.toStdString();
        EXPECT_TRUE(text.endsWith(QStringLiteral("). Continue from there?"))) << text.toStdString();
        EXPECT_EQ(m_messages.Boxes()[0].buttons, MessageButtons::YesNo);
        if (yes) {
            EXPECT_EQ(Statements(), (std::vector<std::u16string>{u"insert 3", u"insert 4"}));
            EXPECT_EQ(Rows()[0][0], QStringLiteral("Already loaded: a.sql"));
            // Each batch carries its record into the journal table, under the stopped run's id.
            EXPECT_TRUE(SentWithRecord(u"insert 3", "r1", 1, 2));
            EXPECT_TRUE(SentWithRecord(u"insert 4", "r1", 1, 3));
        } else {
            EXPECT_EQ(Statements(), (std::vector<std::u16string>{u"insert 1", u"insert 2",
                                                                 u"insert 3", u"insert 4"}));
        }
        const std::string after = ScratchFolder::ReadFile(m_folder.File("scripts.txt.journal"));
        EXPECT_TRUE(after.ends_with("entry 1 b.sql\nend completed\n")) << after;
        EXPECT_EQ(after.starts_with(journal), yes) << after;

        // A finished run leaves nothing to continue; loading the list again is put to the
        // user, and No sends nothing.
        m_wizard.reset();
        m_messages.Clear();
        m_messages.Answer(IDNO);
        m_connection.ClearCalls();
        Run();
        ASSERT_GE(m_messages.Boxes().size(), 1u);
        EXPECT_TRUE(m_messages.Boxes()[0].text.startsWith(
            QStringLiteral("This list was loaded completely into this database at ")))
            << m_messages.Boxes()[0].text.toStdString();
        EXPECT_EQ(m_messages.Boxes()[0].buttons, MessageButtons::YesNo);
        EXPECT_TRUE(Statements().empty());
        m_wizard.reset();
        m_messages.Clear();
    }
}

namespace {

// a.sql (one batch) and b.sql (three batches) of the list file scripts.txt, and the journal
// of a load into fakedb on fakehost, or database, that stopped after b.sql's first batch,
// which it says ended at offset (12 is where it does end).
class WizardJournalTest : public WizardRunTest {
protected:
    void SetUp() override {
        WizardRunTest::SetUp();
        List({{"a.sql", "insert 1\ngo\n"}, {"b.sql", "insert 2\ngo\ninsert 3\ngo\ninsert 4\n"}});
        m_scripts.m_strListFile = m_folder.Dir() + u"scripts.txt";
        m_folder.Write("scripts.txt", "a.sql\nb.sql\n");
    }

    std::string StoppedJournal(const std::string& database = "fakedb", uint64_t offset = 12) {
        // The journalled size and time of b.sql are its own: it counts as unchanged.
        uint64_t size = 0;
        int64_t time = 0;
        EXPECT_TRUE(CJournalFile::Stamp(m_folder.Dir() + u"b.sql", size, time));
        return JournalHeaderText({"r1", m_folder.File("scripts.txt"), "fakehost", database}) +
               JournalEntryLine(0, "a.sql") + JournalBatchLine(1, 1, offset, size, time, "b.sql") +
               JournalEndLine("stopped");
    }
    std::string JournalPath() { return m_folder.File("scripts.txt.journal"); }

    const std::vector<std::u16string> m_all{u"insert 1", u"insert 2", u"insert 3", u"insert 4"};
};

// The load is prepared as the batch mode's is: a journal it can't go on with is not
// offered, one that can't be made leaves the run without one, and a resumed script that
// no longer splits where its journal says stops the run; what the preparation and the
// journal's end tell follows the entries' rows.
TEST_F(WizardJournalTest, WhatTheJournalTellsFollowsTheRun) {
    const std::string noJournal = "cannot write the journal " + JournalPath() +
                                  ": Is a directory; the run goes on without a journal";
    const std::string mismatch =
        "the script no longer splits into the batches its journal counted; nothing of it was "
        "sent again (--restart loads the list from its start)";
    const struct {
        const char* name;
        std::string journal; // empty: a folder stands where the journal goes
        size_t questions;
        std::vector<std::u16string> statements;
        std::vector<QStringList> rows;
        std::string journalStart; // of the journal after the run
        std::string journalEnd;
    } cases[] = {
        {"another database's journal is replaced unasked",
         StoppedJournal("otherdb"),
         0,
         m_all,
         {{"a.sql", "1", "0"}, {"b.sql", "3", "0"}},
         JournalHeaderText({"r1", m_folder.File("scripts.txt"), "fakehost", "fakedb"}),
         "end completed\n"},
        {"a journal that can't be made",
         "",
         0,
         m_all,
         {{"a.sql", "1", "0"}, {"b.sql", "3", "0"}, {QString::fromStdString(noJournal), "", ""}},
         "",
         ""},
        {"a resumed script that splits elsewhere",
         StoppedJournal("fakedb", 11),
         1,
         {},
         {{"Already loaded: a.sql", "", ""},
          {"b.sql (stopped)", "0", "0"},
          {QString::fromStdString(mismatch), "", ""}},
         StoppedJournal("fakedb", 11),
         "end stopped\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(JournalPath());
        if (c.journal.empty())
            std::filesystem::create_directory(JournalPath());
        else
            m_folder.Write("scripts.txt.journal", c.journal);
        m_messages.Answer(IDYES); // to continue, where it is asked
        m_connection.ClearCalls();

        Run();

        EXPECT_EQ(Wizard().m_nCurPage, 3);
        EXPECT_EQ(m_messages.Boxes().size(), c.questions)
            << m_messages.Texts().join('|').toStdString();
        EXPECT_EQ(Statements(), c.statements);
        EXPECT_EQ(Rows(), c.rows);
        if (c.journal.empty()) {
            EXPECT_TRUE(std::filesystem::is_directory(JournalPath()));
        } else {
            const std::string after = WithRunR1(ScratchFolder::ReadFile(JournalPath()));
            EXPECT_TRUE(after.starts_with(c.journalStart)) << after;
            EXPECT_TRUE(after.ends_with(c.journalEnd)) << after;
        }
        m_wizard.reset();
        m_messages.Clear();
    }
}

// A stopped load the user chose to continue, whose journal can't be reopened: the page
// says why and stays, and nothing is sent; once the journal is gone, Next loads the list.
TEST_F(WizardJournalTest, AContinuedLoadWhoseJournalCantBeReopenedIsRefused) {
    m_folder.Write("scripts.txt.journal", StoppedJournal());
    m_messages.Respond([&](const ScriptedMessages::Box&) {
        std::filesystem::remove(JournalPath());
        std::filesystem::create_directory(JournalPath());
        return IDYES;
    });

    Run();

    EXPECT_EQ(Wizard().m_nCurPage, 2);
    ASSERT_EQ(m_messages.Boxes().size(), 2u);
    const ScriptedMessages::Box refusal = m_messages.Boxes()[1];
    EXPECT_EQ(refusal.text, QString::fromStdString("cannot write the journal " + JournalPath() +
                                                   ": Is a directory"));
    EXPECT_EQ(refusal.caption, QStringLiteral("Warning!"));
    EXPECT_EQ(refusal.owner, &Scripts());
    EXPECT_TRUE(Statements().empty());

    std::filesystem::remove(JournalPath());
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 3);
    EXPECT_EQ(m_messages.Boxes().size(), 2u);
    EXPECT_EQ(Statements(), m_all);
}

} // namespace
