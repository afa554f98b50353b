#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/OdbcConnection.h"
#include "odbcrun/ui/OdbcRunApp.h"
#include "odbcrun/ui/OdbcRunPageDatabase.h"
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunPageProgress.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "tests/odbcrun/ui/UiTestSupport.h"
#include "tests/support/PgTest.h"
#include "tests/support/PrivatePostgres.h"
#include "wizard/ListView.h"

#include <unistd.h>

using namespace odbcrun;
using namespace wizard;

namespace {

// The whole program against the private PostgreSQL server, as a user goes through it:
// start-up with the list file, connection, a new database whose create statement is
// corrected in the error dialog to the server's own form, a use statement the server
// doesn't know (answered by going on in the current database), the script list, a run
// with a failing statement corrected in the error dialog, and Finish.
class EndToEndPgTest : public PgTest {
protected:
    void SetUp() override {
        ResetRunGlobals();
        PgTest::SetUp();
        if (HasFatalFailure())
            return;
        m_strTable = "e2e_t_" + std::to_string(getpid());
        m_strDatabase = "e2e_db_" + std::to_string(getpid());
        Observe("drop table if exists " + m_strTable);
        Observe("drop database if exists " + m_strDatabase);
    }
    void TearDown() override {
        Observe("drop table if exists " + m_strTable);
        Observe("drop database if exists " + m_strDatabase + " with (force)");
        theConnection.Disconnect();
        ResetRunGlobals();
    }

    ScriptedMessages m_messages;
    ScriptedFileDialogs m_files;
    ScriptFolder m_folder;
    std::string m_strTable;
    std::string m_strDatabase;
};

TEST_F(EndToEndPgTest, FromConnectionToAFinishedRun) {
    const std::string& t = m_strTable;
    m_folder.Write("create.sql", "create table " + t + " (id int, name varchar(20))\ngo\n" +
                                     "insert into " + t + " values (1, 'one');\n" + "insert into " +
                                     t + " values (2, 'two')\ngo\n");
    m_folder.Write("fix.sql", "insert into " + t + " values (3, 'three'\ngo\n");
    m_folder.Write("final.sql", "insert into " + t + " values (4, 'four')\n");
    const std::string list =
        m_folder.Write("scripts.txt", "create.sql\nfix.sql\nmissing.sql\nfinal.sql\n");
    const std::string log = m_folder.File("errors.log");
    const QString createAsServerWantsIt =
        QString::fromStdString("CREATE DATABASE " + m_strDatabase);
    const QString fixedInsert = QString::fromStdString("insert into " + t + " values (3, 'three')");

    QString createError, runError;
    std::vector<QStringList> rows;
    HostButtons afterRun{};
    int databasesListed = -1;
    ModalDriver driver;
    driver.Then([&](QWidget* widget) {
        auto& wizard = *dynamic_cast<COdbcRunDlg*>(widget);
        auto& login = static_cast<COdbcRunPageLogin&>(*wizard.m_pPages[0]);
        auto& database = static_cast<COdbcRunPageDatabase&>(*wizard.m_pPages[1]);
        auto& scripts = static_cast<COdbcRunPageScripts&>(*wizard.m_pPages[2]);
        auto& progress = static_cast<COdbcRunPageProgress&>(*wizard.m_pPages[3]);

        login.SetDlgItemText(IDC_COMBO_SERVER, QString::fromStdString(PrivatePostgres::Server()));
        Navigate(wizard, IDC_WIZ_NEXT);
        ASSERT_EQ(wizard.m_nCurPage, 1) << m_messages.Texts().join('|').toStdString();

        // "sp_helpdb" is not PostgreSQL's: the list stays empty, and nothing is said.
        databasesListed = database.m_comboDatabase->count();
        Click(database, IDC_RADIO_NEW);
        database.SetDlgItemText(IDC_EDIT_DBNAME, QString::fromStdString(m_strDatabase));
        database.SetDlgItemText(IDC_EDIT_DATAFILE, QStringLiteral("/srv/data/e2e.mdf"));
        database.SetDlgItemText(IDC_EDIT_LOGFILE, QStringLiteral("/srv/data/e2e.ldf"));
        SaveScreenshot(&wizard, QStringLiteral("odbcrun-e2e-page1-database"));
        m_messages.Answer(IDYES); // the use statement fails: go on in the current database
        Navigate(wizard, IDC_WIZ_NEXT);
        ASSERT_EQ(wizard.m_nCurPage, 2);

        SaveScreenshot(&wizard, QStringLiteral("odbcrun-e2e-page2-scripts"));
        Click(scripts, IDC_CHECK_IGNORE);
        scripts.SetDlgItemText(IDC_EDIT_ERRORLOG, QString::fromStdString(log));
        Navigate(wizard, IDC_WIZ_NEXT);

        ASSERT_EQ(wizard.m_nCurPage, 3);
        for (int i = 0; i < progress.m_listDiagnostics->topLevelItemCount(); ++i)
            rows.push_back({GetListItemText(progress.m_listDiagnostics, i, 0),
                            GetListItemText(progress.m_listDiagnostics, i, 1),
                            GetListItemText(progress.m_listDiagnostics, i, 2)});
        afterRun = ReadHostButtons(wizard);
        SaveScreenshot(&wizard, QStringLiteral("odbcrun-e2e-page3-progress"));
        Click(wizard, IDC_WIZ_FINISH);
    });
    // The create statement in the form the page builds is not PostgreSQL's.
    driver.Then(AnswerErrorDialog(true, &createAsServerWantsIt, false, [&](TemplateDialog& d) {
        createError = d.GetDlgItemText(IDC_STATIC_ERROR);
        SaveScreenshot(&d, QStringLiteral("odbcrun-e2e-sql-error-dialog"));
    }));
    // fix.sql misses a parenthesis.
    driver.Then(AnswerErrorDialog(true, &fixedInsert, false, [&](TemplateDialog& d) {
        runError = d.GetDlgItemText(IDC_STATIC_ERROR);
    }));
    QString unexpected;
    driver.Then([&](QWidget* widget) {
        auto& dialog = *qobject_cast<TemplateDialog*>(widget);
        unexpected = dialog.GetDlgItemText(IDC_STATIC_ERROR);
        Click(dialog, IDCANCEL);
    });

    COdbcRunApp app;
    EXPECT_FALSE(app.InitInstance(u"\"" + FromUtf8(list) + u"\""));

    EXPECT_EQ(driver.Pending(), 1u);
    EXPECT_EQ(unexpected, QString());
    EXPECT_EQ(databasesListed, 0);
    EXPECT_FALSE(createError.isEmpty());
    EXPECT_FALSE(runError.isEmpty());
    ASSERT_EQ(m_messages.Boxes().size(), 1u) << m_messages.Texts().join('|').toStdString();
    EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Warning!"));
    EXPECT_EQ(m_messages.Boxes()[0].buttons, MessageButtons::YesNo);

    const std::vector<QStringList> expected = {{"create.sql", "2", "0"},
                                               {"fix.sql", "1", "0"},
                                               {"File not found: 'missing.sql'", "", ""},
                                               {"final.sql", "1", "0"}};
    EXPECT_EQ(rows, expected);
    EXPECT_TRUE(afterRun.finishShown);
    EXPECT_TRUE(afterRun.backEnabled);

    EXPECT_EQ(Observe("select string_agg(name, ',' order by id) from " + t),
              std::vector<std::string>{"one,two,three,four"});
    EXPECT_EQ(Observe("select count(*) from pg_database where datname = '" + m_strDatabase + "'"),
              std::vector<std::string>{"1"});
    EXPECT_FALSE(std::filesystem::exists(log)) << "nothing failed for good";
    EXPECT_EQ(g_nRunState.load(), RUN_STATE_IDLE);
}

TEST_F(EndToEndPgTest, ALoginConnectsAndAWrongPasswordIsShownOnOneLine) {
    ScriptList scripts;
    COdbcRunDlg wizard(scripts);
    ASSERT_TRUE(wizard.CreateFromTemplate());
    wizard.show();
    auto& login = static_cast<COdbcRunPageLogin&>(*wizard.m_pPages[0]);
    login.SetDlgItemText(IDC_COMBO_SERVER, QString::fromStdString(PrivatePostgres::Server()));
    Click(login, IDC_RADIO_LOGIN);
    login.SetDlgItemText(IDC_EDIT_USER, QString::fromStdString(PrivatePostgres::LoginUser()));
    login.SetDlgItemText(IDC_EDIT_PASSWORD, QStringLiteral("wrong"));

    Navigate(wizard, IDC_WIZ_NEXT);
    EXPECT_EQ(wizard.m_nCurPage, 0);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Connection Error!"));
    EXPECT_FALSE(m_messages.Boxes()[0].text.isEmpty());
    EXPECT_FALSE(m_messages.Boxes()[0].text.contains(QLatin1Char('\n')));

    login.SetDlgItemText(IDC_EDIT_PASSWORD,
                         QString::fromStdString(PrivatePostgres::LoginPassword()));
    Navigate(wizard, IDC_WIZ_NEXT);
    EXPECT_EQ(wizard.m_nCurPage, 1) << m_messages.Texts().join('|').toStdString();
}

// The whole wizard by keyboard only, against the server: type, Tab, arrow keys and Enter
// (the message box answered Yes, the error dialog by keys too). Each Enter presses one
// button: the one that starts the run leaves the wizard open at its end, and the next one
// presses Finish.
TEST_F(EndToEndPgTest, ByKeyboardFromTheFirstPageToTheEnd) {
    const std::string& t = m_strTable;
    m_folder.Write("load.sql",
                   "create table " + t + " (id int)\ngo\ninsert into " + t + " values (1)\ngo\n");
    ScriptList scripts;
    scripts.m_strScriptDir = m_folder.Dir();
    scripts.m_arrScripts = {u"load.sql"};
    COdbcRunDlg wizard(scripts);
    ASSERT_TRUE(wizard.CreateFromTemplate());
    wizard.show();
    auto focus = [&] { return wizard.focusWidget(); };
    auto press = [&](int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PressKey(focus(), key, modifiers);
        ASSERT_TRUE(WaitUntil([&] { return wizard.IsIdle(); }));
    };

    // The connection page starts in the server field; trusted is the default.
    TypeKeys(focus(), QString::fromStdString(PrivatePostgres::Server()));
    press(Qt::Key_Return);
    ASSERT_EQ(wizard.m_nCurPage, 1) << m_messages.Texts().join('|').toStdString();

    // A new database: the arrow key moves to its radio button, Tab through its fields.
    auto& database = static_cast<COdbcRunPageDatabase&>(*wizard.m_pPages[1]);
    press(Qt::Key_Down);
    ASSERT_TRUE(database.IsDlgButtonChecked(IDC_RADIO_NEW));
    for (const auto& [id, text] : {std::pair{IDC_EDIT_DBNAME, m_strDatabase},
                                   std::pair{IDC_EDIT_DATAFILE, std::string("d.mdf")},
                                   std::pair{IDC_EDIT_LOGFILE, std::string("d.ldf")}}) {
        for (int tabs = 0; focus() != database.GetDlgItem(id) && tabs < 3; ++tabs)
            press(Qt::Key_Tab);
        ASSERT_EQ(focus(), database.GetDlgItem(id)) << id;
        TypeKeys(focus(), QString::fromStdString(text));
    }
    // The create statement the page builds is not PostgreSQL's: it is typed over in the
    // error dialog, and Enter outside the statement reruns it.
    ModalDriver driver;
    driver.Then([&](QWidget* widget) {
        auto& dialog = *qobject_cast<TemplateDialog*>(widget);
        QWidget* edit = dialog.GetDlgItem(IDC_EDIT_STATEMENT);
        PressKey(edit, Qt::Key_A, Qt::ControlModifier);
        TypeKeys(edit, QString::fromStdString("CREATE DATABASE " + m_strDatabase));
        PressKey(edit, Qt::Key_Tab);
        PressKey(dialog.focusWidget(), Qt::Key_Return);
    });
    m_messages.Answer(IDYES); // the use statement fails: go on in the current database
    press(Qt::Key_Return);
    ASSERT_EQ(wizard.m_nCurPage, 2) << m_messages.Texts().join('|').toStdString();
    EXPECT_EQ(driver.Pending(), 0u);

    // From the list to the error log's field, and Enter: the run.
    press(Qt::Key_Tab);
    auto& scriptsPage = static_cast<COdbcRunPageScripts&>(*wizard.m_pPages[2]);
    ASSERT_EQ(focus(), scriptsPage.GetDlgItem(IDC_EDIT_ERRORLOG));
    PressKey(focus(), Qt::Key_A, Qt::ControlModifier);
    TypeKeys(focus(), QString::fromStdString(m_folder.File("errors.log")));
    press(Qt::Key_Return);

    ASSERT_EQ(wizard.m_nCurPage, 3);
    auto& progress = static_cast<COdbcRunPageProgress&>(*wizard.m_pPages[3]);
    EXPECT_TRUE(progress.m_bHaveRun);
    EXPECT_TRUE(wizard.isVisible());
    EXPECT_EQ(GetListItemText(progress.m_listDiagnostics, 0, 1), QStringLiteral("2"));
    EXPECT_EQ(Observe("select count(*) from " + t), std::vector<std::string>{"1"});
    EXPECT_TRUE(ReadHostButtons(wizard).finishShown);

    press(Qt::Key_Return);
    EXPECT_FALSE(wizard.isVisible());
    EXPECT_EQ(wizard.result(), IDOK);
}

} // namespace
