/*
 * Drives the wizard's database page against a fake connection and checks what the page lists,
 * which controls it enables, which statements it sends and what it writes into the wizard's plan.
 * Message boxes, file dialogs and modal dialogs are scripted the same way. Each test reaches page
 * 1 through Database(). Arriving there makes the page fetch the database list. The fake connection
 * records every call in order, and the helpers either count the list fetches or keep only the SQL
 * sent. Tests that loop over cases reset the wizard and clear the recorded calls and messages, so
 * each case starts from a first arrival.
 */
#include "odbcrun/ui/OdbcRunPageDatabase.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "tests/odbcrun/ui/UiTestSupport.h"

using namespace odbcrun;
using namespace wizard;

namespace {

// The error text the fake connection reports when the use statement fails. The warning box is
// expected to begin with it.
const std::u16string kUseFailed = u"[fake] Could not locate entry in sysdatabases,08004,911";

class PageDatabaseTest : public WizardTest {
protected:
    // Navigates to page 1 on every call, so a test that is on page 0 or 2 gets the database page
    // shown before it touches it.
    COdbcRunPageDatabase& Database() {
        GoToPage(1);
        return PageAt<COdbcRunPageDatabase>(1);
    }

    // Reads the combo's items in display order. The tests compare this with the sorted lists they
    // expect.
    QStringList Items() {
        QStringList items;
        for (int i = 0; i < Database().m_comboDatabase->count(); ++i)
            items << Database().m_comboDatabase->itemText(i);
        return items;
    }

    // Each "databases" entry in the call record is one list fetch; the comparison adds 0 or 1 per
    // call.
    int Refreshes() {
        int n = 0;
        for (const auto& call : m_connection.Calls())
            n += call == u"databases";
        return n;
    }

    // Drops the list fetches and the trusted connect made when leaving page 0, leaving the SQL
    // statements in the order they were sent.
    std::vector<std::u16string> Statements() {
        std::vector<std::u16string> statements;
        for (const auto& call : m_connection.Calls()) {
            if (call != u"databases" && !call.starts_with(u"trusted:"))
                statements.push_back(call);
        }
        return statements;
    }

    // Switches to the new-database mode first, then writes the three fields directly, without key
    // presses.
    void NewDatabase(const char* name, const char* dataFile, const char* logFile) {
        COdbcRunPageDatabase& page = Database();
        Click(page, IDC_RADIO_NEW);
        page.SetDlgItemText(IDC_EDIT_DBNAME, QString::fromUtf8(name));
        page.SetDlgItemText(IDC_EDIT_DATAFILE, QString::fromUtf8(dataFile));
        page.SetDlgItemText(IDC_EDIT_LOGFILE, QString::fromUtf8(logFile));
    }
};

// The server's order {model, Sales, master, tempdb} comes back as master, model, Sales, tempdb:
// "Sales" lands between "model" and "tempdb", so the sort ignores case. The use statement keeps
// its leading space.
TEST_F(PageDatabaseTest, FirstArrivalListsTheDatabasesSortedWithTheFirstSelected) {
    m_connection.m_databases = {u"model", u"Sales", u"master", u"tempdb"};
    COdbcRunPageDatabase& page = Database();
    EXPECT_EQ(Refreshes(), 1);
    EXPECT_EQ(Items(), (QStringList{"master", "model", "Sales", "tempdb"}));
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_DATABASE), QStringLiteral("master"));
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_RADIO_EXISTING));
    const HostButtons buttons = ReadHostButtons(Wizard());
    EXPECT_TRUE(buttons.backShown);
    EXPECT_TRUE(buttons.nextShown);
    EXPECT_FALSE(buttons.finishShown);
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-page1-database"));

    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    EXPECT_EQ(Statements(), (std::vector<std::u16string>{u" use [master]"}));
}

// The choice survives a refresh only if an item with exactly the same text is listed. "Beta" is
// kept while "beta" is also listed, and both stay as separate items (5 of them). Once "Beta" is
// gone, "beta" is not taken as a match; the first sorted name, "alpha", is selected instead. An
// empty list leaves no selection, empty text and no message box.
TEST_F(PageDatabaseTest, RefreshKeepsTheChoiceWhileItExistsWithTheSameCase) {
    m_connection.m_databases = {u"alpha", u"Beta", u"gamma"};
    COdbcRunPageDatabase& page = Database();
    page.m_comboDatabase->setCurrentIndex(page.m_comboDatabase->findText(QStringLiteral("Beta")));

    m_connection.m_databases = {u"gamma", u"beta", u"Beta", u"alpha", u"delta"};
    Click(page, IDC_REFRESH);
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_DATABASE), QStringLiteral("Beta"));
    EXPECT_EQ(Items().size(), 5);

    m_connection.m_databases = {u"gamma", u"beta", u"alpha"};
    Click(page, IDC_REFRESH);
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_DATABASE), QStringLiteral("alpha"));

    m_connection.m_databases.clear();
    Click(page, IDC_REFRESH);
    EXPECT_EQ(page.m_comboDatabase->currentIndex(), -1);
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_DATABASE), QString());
    EXPECT_TRUE(m_messages.Boxes().empty());
}

// A server may list no databases (psqlODBC lists none), or not the one wanted: the name is
// typed, kept across a refresh that doesn't list it, and used.
TEST_F(PageDatabaseTest, ANameTypedThatTheListDoesNotHoldIsUsed) {
    struct Case {
        const char* name;
        std::vector<std::u16string> listed;
    };
    // m_wizard.reset() rebuilds the wizard, so each case is a first arrival with its own list. The
    // typed name then has to survive a refresh that does not list it.
    for (const Case& c : {Case{"empty list", {}}, Case{"other names", {u"master", u"tempdb"}}}) {
        SCOPED_TRACE(c.name);
        m_wizard.reset();
        m_connection.ClearCalls();
        m_connection.m_databases = c.listed;
        COdbcRunPageDatabase& page = Database();
        ASSERT_TRUE(page.m_comboDatabase->isEditable());
        page.m_comboDatabase->setFocus();
        page.m_comboDatabase->clearEditText();
        TypeKeys(page.m_comboDatabase, QStringLiteral("Sales 2024"));
        Click(page, IDC_REFRESH);
        EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_DATABASE), QStringLiteral("Sales 2024"));
        Navigate(Wizard(), IDC_WIZ_NEXT);
        EXPECT_EQ(Wizard().m_nCurPage, 2);
        EXPECT_EQ(Statements(), (std::vector<std::u16string>{u" use [Sales 2024]"}));
        EXPECT_EQ(Wizard().Plan().m_database.m_strName, u"Sales 2024");
    }
    EXPECT_TRUE(m_messages.Boxes().empty());
}

// Going Back and Next again fetches the list a second time (2 fetches) and still selects "gamma".
TEST_F(PageDatabaseTest, BackAndNextAgainShowsTheSameChoiceAfterTheRefresh) {
    m_connection.m_databases = {u"alpha", u"Beta", u"gamma"};
    COdbcRunPageDatabase& page = Database();
    page.m_comboDatabase->setCurrentIndex(page.m_comboDatabase->findText(QStringLiteral("gamma")));
    Navigate(Wizard(), IDC_WIZ_BACK);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 1);
    EXPECT_EQ(Refreshes(), 2);
    EXPECT_EQ(page.GetDlgItemText(IDC_COMBO_DATABASE), QStringLiteral("gamma"));
}

// The existing mode enables only the combo among these controls, and the new mode disables the
// combo. Refresh stays enabled in both modes. Switching back keeps the name typed for the new
// database.
TEST_F(PageDatabaseTest, TheModeEnablesItsControlsAndKeepsTheOthersTexts) {
    COdbcRunPageDatabase& page = Database();
    const int newDatabaseControls[] = {IDC_EDIT_DBNAME,     IDC_EDIT_DATAFILE,  IDC_EDIT_LOGFILE,
                                       IDC_BROWSE_DATAFILE, IDC_BROWSE_LOGFILE, IDC_STATIC_DBNAME,
                                       IDC_STATIC_DATAFILE, IDC_STATIC_LOGFILE};
    EXPECT_TRUE(page.GetDlgItem(IDC_COMBO_DATABASE)->isEnabled());
    for (const int id : newDatabaseControls)
        EXPECT_FALSE(page.GetDlgItem(id)->isEnabled()) << id;

    Click(page, IDC_RADIO_NEW);
    page.SetDlgItemText(IDC_EDIT_DBNAME, QStringLiteral("Sales"));
    EXPECT_FALSE(page.GetDlgItem(IDC_COMBO_DATABASE)->isEnabled());
    EXPECT_TRUE(page.GetDlgItem(IDC_REFRESH)->isEnabled());
    for (const int id : newDatabaseControls)
        EXPECT_TRUE(page.GetDlgItem(id)->isEnabled()) << id;
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-page1-database-new"));

    Click(page, IDC_RADIO_EXISTING);
    EXPECT_TRUE(page.GetDlgItem(IDC_REFRESH)->isEnabled());
    EXPECT_FALSE(page.GetDlgItem(IDC_EDIT_DBNAME)->isEnabled());
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_DBNAME), QStringLiteral("Sales"));
}

// The checks run in field order and the first empty one wins. A new database with no name but both
// files set gets the name message; a name with both files empty gets the data-file message.
// Existing mode with an empty list gets its own message. No statement is sent in any case.
TEST_F(PageDatabaseTest, NextIsRefusedForTheFirstEmptyField) {
    struct Case {
        bool newDatabase;
        const char *name, *dataFile, *logFile;
        const char* text;
    };
    const Case cases[] = {
        {false, "", "", "", "You must enter database name for this mode!"},
        {true, "", "d.mdf", "l.ldf", "You must specify database name for new database!"},
        {true, "Sales", "", "", "You must specify database file name for new database!"},
        {true, "Sales", "d.mdf", "", "You must specify log file name for new database!"},
    };
    for (const Case& c : cases) {
        m_wizard.reset();
        m_messages.Clear();
        m_connection.ClearCalls();
        m_connection.m_databases.clear();
        if (c.newDatabase)
            NewDatabase(c.name, c.dataFile, c.logFile);
        else
            Database();
        Navigate(Wizard(), IDC_WIZ_NEXT);
        EXPECT_EQ(Wizard().m_nCurPage, 1) << c.text;
        EXPECT_EQ(VisiblePage(), 1);
        ASSERT_EQ(m_messages.Boxes().size(), 1u) << c.text;
        const ScriptedMessages::Box box = m_messages.Boxes()[0];
        EXPECT_EQ(box.text, QString::fromUtf8(c.text));
        EXPECT_EQ(box.caption, QStringLiteral("Warning!"));
        EXPECT_EQ(box.icon, MessageIcon::Stop);
        EXPECT_TRUE(Statements().empty()) << c.text;
    }
}

// The create statement names the logical files <name>_dat and <name>_log and is followed by the
// use statement.
TEST_F(PageDatabaseTest, ANewDatabaseIsCreatedThenUsed) {
    NewDatabase("Sales", "C:\\Data\\Sales.mdf", "C:\\Data\\Sales_log.ldf");
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    EXPECT_EQ(Statements(),
              (std::vector<std::u16string>{
                  u"CREATE DATABASE [Sales] ON (Name = Sales_dat, Filename='C:\\Data\\Sales.mdf') "
                  u"LOG ON (Name=Sales_log, Filename='C:\\Data\\Sales_log.ldf')",
                  u" use [Sales]"}));
    const odbcrun::DatabaseChoice& choice = Wizard().Plan().m_database;
    EXPECT_EQ(choice.m_strName, u"Sales");
    EXPECT_TRUE(choice.m_bCreate);
    EXPECT_EQ(choice.m_strDataFile, u"C:\\Data\\Sales.mdf");
    EXPECT_EQ(choice.m_strLogFile, u"C:\\Data\\Sales_log.ldf");

    // Back, and an existing database instead: the choice is that one's, without files.
    Navigate(Wizard(), IDC_WIZ_BACK);
    // `choice` is a reference into the plan taken before Back. Reading it after the second Next
    // shows the same plan object is rewritten, with the file names emptied.
    m_connection.m_databases = {u"master", u"Sales"};
    Click(Database(), IDC_REFRESH);
    Click(Database(), IDC_RADIO_EXISTING);
    Database().m_comboDatabase->setCurrentIndex(Database().m_comboDatabase->findText("Sales"));
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    EXPECT_EQ(choice.m_strName, u"Sales");
    EXPECT_FALSE(choice.m_bCreate);
    EXPECT_EQ(choice.m_strDataFile, u"");
    EXPECT_EQ(choice.m_strLogFile, u"");
}

// A "]" in the name is doubled inside brackets and a "'" in a path is doubled inside quotes.
// Unlike "Sales" in the previous test, the logical file names are bracketed too.
TEST_F(PageDatabaseTest, WhatTheUserTypedIsQuotedInTheStatements) {
    NewDatabase("Q]1", "/srv/O'Brien.mdf", "/srv/log.ldf");
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Statements(), (std::vector<std::u16string>{
                                u"CREATE DATABASE [Q]]1] ON (Name = [Q]]1_dat], "
                                u"Filename='/srv/O''Brien.mdf') LOG ON (Name=[Q]]1_log], "
                                u"Filename='/srv/log.ldf')",
                                u" use [Q]]1]"}));
}

// Any statement naming NoSuchFolder fails. The first error dialog is answered OK with its text
// unchanged, so the same statement reruns and fails again (statements[0] == statements[1]). The
// second dialog gets the corrected text, which succeeds, and then the use statement follows.
TEST_F(PageDatabaseTest, AFailedCreateIsCorrectedInTheErrorDialogAndRerun) {
    NewDatabase("Sales", "C:\\NoSuchFolder\\Sales.mdf", "C:\\Data\\Sales_log.ldf");
    m_connection.m_onExecute = [](const std::u16string& statement) {
        return statement.find(u"NoSuchFolder") != std::u16string::npos ? 1 : 0;
    };
    const QString corrected = QStringLiteral("CREATE DATABASE [Sales]");
    QString shownError, shownStatement;
    ModalDriver driver;
    driver.Then(AnswerErrorDialog(true, nullptr)); // the same text fails again
    driver.Then(AnswerErrorDialog(true, &corrected, false, [&](TemplateDialog& dialog) {
        shownError = dialog.GetDlgItemText(IDC_STATIC_ERROR);
        shownStatement = dialog.GetDlgItemText(IDC_EDIT_STATEMENT);
    }));

    Navigate(Wizard(), IDC_WIZ_NEXT);

    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    EXPECT_EQ(shownError, QString::fromStdU16String(m_connection.m_strError));
    EXPECT_TRUE(shownStatement.contains(QStringLiteral("NoSuchFolder")));
    const auto statements = Statements();
    ASSERT_EQ(statements.size(), 4u);
    EXPECT_EQ(statements[0], statements[1]);
    EXPECT_EQ(statements[2], u"CREATE DATABASE [Sales]");
    EXPECT_EQ(statements[3], u" use [Sales]");
    // The page's own fields are left as they were.
    EXPECT_EQ(PageAt<COdbcRunPageDatabase>(1).GetDlgItemText(IDC_EDIT_DATAFILE),
              QStringLiteral("C:\\NoSuchFolder\\Sales.mdf"));
}

// A refused Next leaves the page as it was: no new list from the server.
TEST_F(PageDatabaseTest, CancelInTheErrorDialogKeepsThePageAsItWas) {
    // Every statement fails and the error dialog is cancelled. Only the create is sent, the page
    // stays, and the list is not fetched again.
    NewDatabase("Sales", "d.mdf", "l.ldf");
    m_connection.m_onExecute = [](const std::u16string&) { return 1; };
    ModalDriver driver;
    driver.Then(AnswerErrorDialog(false));
    const int refreshesBefore = Refreshes();
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(Wizard().m_nCurPage, 1);
    EXPECT_EQ(VisiblePage(), 1);
    EXPECT_EQ(Refreshes(), refreshesBefore);
    EXPECT_EQ(Statements().size(), 1u) << "no use statement after a create given up";
}

// A failed use asks Yes/No with No as the default. No stays on page 1; Yes goes on to page 2 with
// the current database.
TEST_F(PageDatabaseTest, AFailedUseStatementAsksWhetherToGoOnInTheCurrentDatabase) {
    m_connection.m_databases = {u"Sales"};
    m_connection.m_strError = kUseFailed;
    m_connection.m_onExecute = [](const std::u16string& statement) {
        return statement.starts_with(u" use ") ? 1 : 0;
    };
    Database();
    m_messages.Answer(IDNO);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 1);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    const ScriptedMessages::Box box = m_messages.Boxes()[0];
    EXPECT_EQ(box.caption, QStringLiteral("Warning!"));
    EXPECT_TRUE(box.text.startsWith(QString::fromStdU16String(kUseFailed)))
        << box.text.toStdString();
    EXPECT_EQ(box.buttons, MessageButtons::YesNo);
    EXPECT_EQ(box.defaultAnswer, IDNO);

    m_messages.Answer(IDYES);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
}

// A cancelled dialog leaves the field as it was, which is why the second dialog still proposes
// "/srv/old.mdf". A chosen file replaces the field. The log dialog's default extension is "log"
// while its filter lists *.ldf, and the dialogs are owned by the page.
TEST_F(PageDatabaseTest, TheBrowseButtonsProposeTheFieldsTextAndTakeTheChoice) {
    COdbcRunPageDatabase& page = Database();
    Click(page, IDC_RADIO_NEW);
    page.SetDlgItemText(IDC_EDIT_DATAFILE, QStringLiteral("/srv/old.mdf"));
    m_files.Cancel();
    Click(page, IDC_BROWSE_DATAFILE);
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_DATAFILE), QStringLiteral("/srv/old.mdf"));
    m_files.Choose(QStringLiteral("/srv/new.mdf"));
    Click(page, IDC_BROWSE_DATAFILE);
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_DATAFILE), QStringLiteral("/srv/new.mdf"));
    m_files.Choose(QStringLiteral("/srv/new.ldf"));
    Click(page, IDC_BROWSE_LOGFILE);
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_LOGFILE), QStringLiteral("/srv/new.ldf"));

    const auto& dialogs = m_files.Dialogs();
    ASSERT_EQ(dialogs.size(), 3u);
    EXPECT_TRUE(dialogs[0].save);
    EXPECT_EQ(dialogs[0].initialName, QStringLiteral("/srv/old.mdf"));
    EXPECT_EQ(dialogs[0].defaultExt, QStringLiteral("mdf"));
    EXPECT_EQ(dialogs[0].filter,
              QStringLiteral("SQL Server databases (*.mdf)|*.mdf|All Files (*.*)|*.*||"));
    EXPECT_EQ(dialogs[1].initialName, QStringLiteral("/srv/old.mdf"));
    EXPECT_EQ(dialogs[2].defaultExt, QStringLiteral("log"));
    EXPECT_EQ(dialogs[2].filter,
              QStringLiteral("Transaction logs (*.ldf)|*.ldf|All Files (*.*)|*.*||"));
    EXPECT_EQ(dialogs[2].owner, &page);
}

} // namespace
