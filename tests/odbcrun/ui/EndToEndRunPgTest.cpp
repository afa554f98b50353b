#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/OdbcConnection.h"
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunPageProgress.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/OdbcServerConnection.h"
#include "tests/odbcrun/ui/UiTestSupport.h"
#include "tests/support/PgTest.h"
#include "tests/support/PrivatePostgres.h"
#include "tests/support/UnusedPort.h"
#include "wizard/ListView.h"
#include "wizard/UiThreadCall.h"

#include <QCoreApplication>
#include <QSpinBox>
#include <QTextCursor>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace odbcrun;
using namespace wizard;

namespace {

using namespace std::chrono_literals;

// theConnection for the wizard, with the one database this server lets it list: the
// server doesn't know "sp_helpdb".
class PgServerConnection : public OdbcServerConnection {
public:
    explicit PgServerConnection(const std::u16string& database)
        : OdbcServerConnection(theConnection), m_strDatabase(database) {}
    void GetDatabases(std::vector<std::u16string>& databases) override {
        databases = {m_strDatabase};
    }

private:
    std::u16string m_strDatabase;
};

// The wizard's run against the private PostgreSQL server: what the user sees when a run
// is stopped, loses its connection, or has a statement corrected in the error dialog.
class EndToEndRunPgTest : public PgTest {
protected:
    void SetUp() override {
        ResetRunGlobals();
        PgTest::SetUp();
        if (HasFatalFailure())
            return;
        m_strTable = "e2e_run_" + std::to_string(getpid());
        Observe("drop table if exists " + m_strTable);
        ObserverExecute(FromUtf8("create table " + m_strTable + " (v text)"));
        m_scripts.m_strScriptDir = FromUtf8(m_folder.Path());
    }
    void TearDown() override {
        m_wizard.reset();
        Observe("drop table if exists " + m_strTable);
        theConnection.Disconnect();
        ResetRunGlobals();
    }

    void List(const std::vector<std::pair<std::string, std::string>>& scripts) {
        for (const auto& [name, text] : scripts) {
            m_folder.Write(name, text);
            m_scripts.m_arrScripts.push_back(FromUtf8(name));
        }
    }

    // Goes through the pages to the run: the server, the database (going on in the login's
    // own when the use statement fails), the log and the ignore choice.
    // jobs: the "Parallel connections" field.
    void RunWizard(bool ignoreErrors, const std::string& log, int jobs = 1) {
        m_wizard = std::make_unique<COdbcRunDlg>(m_scripts, m_connection);
        ASSERT_TRUE(m_wizard->CreateFromTemplate());
        m_wizard->show();
        COdbcRunDlg& wizard = *m_wizard;
        wizard.m_pPages[0]->SetDlgItemText(IDC_COMBO_SERVER,
                                           QString::fromStdString(PrivatePostgres::Server()));
        Navigate(wizard, IDC_WIZ_NEXT);
        ASSERT_EQ(wizard.m_nCurPage, 1) << m_messages.Texts().join('|').toStdString();
        m_messages.Answer(IDYES);
        Navigate(wizard, IDC_WIZ_NEXT);
        ASSERT_EQ(wizard.m_nCurPage, 2);
        auto& scripts = static_cast<COdbcRunPageScripts&>(*wizard.m_pPages[2]);
        scripts.CheckDlgButton(IDC_CHECK_IGNORE, ignoreErrors);
        scripts.SetDlgItemText(IDC_EDIT_ERRORLOG, QString::fromStdString(log));
        scripts.GetDlgItemAs<QSpinBox>(IDC_SPIN_JOBS)->setValue(jobs);
        m_messages.Clear();
        Navigate(wizard, IDC_WIZ_NEXT);
        ASSERT_EQ(wizard.m_nCurPage, 3);
    }

    COdbcRunPageProgress& Progress() {
        return static_cast<COdbcRunPageProgress&>(*m_wizard->m_pPages[3]);
    }

    std::vector<QStringList> Rows() {
        std::vector<QStringList> rows;
        QTreeWidget* list = Progress().m_listDiagnostics;
        for (int i = 0; i < list->topLevelItemCount(); ++i)
            rows.push_back({GetListItemText(list, i, 0), GetListItemText(list, i, 1),
                            GetListItemText(list, i, 2)});
        return rows;
    }

    std::string Insert(const std::string& value) {
        return "insert into " + m_strTable + " values ('" + value + "')";
    }

    // Cancels the run (answering Yes) once observer's count query reads count, then waits
    // until the Cancel was handled or the run ended, and calls release, which lets the
    // statement the run waits in go on. Stop, once the run has returned, ends the thread.
    struct Canceller {
        std::atomic<bool> cancelled{false};
        std::atomic<bool> handled{false};
        std::atomic<bool> finished{false};
        std::thread thread;
        void Stop() {
            cancelled = true;
            finished = true;
            thread.join();
        }
    };
    void CancelWhenSeen(Canceller& c, COdbcConnection& observer, std::u16string query,
                        std::u16string count, std::function<void()> release) {
        c.thread = std::thread([this, &c, &observer, query, count, release] {
            for (int i = 0; i < 6000 && !c.cancelled; ++i) {
                std::vector<std::u16string> rows;
                observer.QueryFirstColumn(query, rows);
                if (rows == std::vector<std::u16string>{count}) {
                    PostToThreadOf(qApp, [this, &c] {
                        m_messages.Answer(IDYES);
                        Click(*m_wizard, IDCANCEL);
                        c.handled = true;
                    });
                    c.cancelled = true;
                } else {
                    std::this_thread::sleep_for(10ms);
                }
            }
            for (int i = 0; i < 6000 && !c.handled && !c.finished; ++i)
                std::this_thread::sleep_for(10ms);
            release();
        });
    }

    PgServerConnection m_connection{u"postgres"};
    ScriptedMessages m_messages;
    ScriptedFileDialogs m_files;
    ScriptFolder m_folder;
    ScriptList m_scripts;
    std::string m_strTable;
    std::unique_ptr<COdbcRunDlg> m_wizard;
};

// A statement with characters a text field shows alike or breaks lines at fails for a typo;
// the user fixes the typo in the dialog's field and reruns: the server stores the
// characters the user did not touch exactly as the script held them.
TEST_F(EndToEndRunPgTest, TheErrorDialogRoundTripKeepsEveryCharacter) {
    const std::string value = "12\xC2\xA0"
                              "000\ta\xE2\x80\xA8"
                              "b\xE2\x80\xA9"
                              "c\rd";
    List({{"fix.sql", "insrt into " + m_strTable + " values ('" + value + "')\r\ngo\r\n"}});
    QString shown;
    ModalDriver driver;
    driver.Then([&](QWidget* widget) {
        auto& dialog = *qobject_cast<TemplateDialog*>(widget);
        auto* edit = dialog.GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_STATEMENT);
        shown = edit->toPlainText();
        edit->moveCursor(QTextCursor::Start);
        for (int i = 0; i < 3; ++i)
            PressKey(edit, Qt::Key_Right);
        TypeKeys(edit, QStringLiteral("e"));
        SaveScreenshot(&dialog, QStringLiteral("odbcrun-e2e-sql-error-dialog-unusual"));
        Click(dialog, IDOK);
    });

    RunWizard(false, m_folder.File("errors.log"));

    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_TRUE(shown.startsWith(QStringLiteral("insrt into "))) << shown.toStdString();
    EXPECT_EQ(Observe(FromUtf8("select v from " + m_strTable)),
              std::vector<std::u16string>{FromUtf8(value)});
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"fix.sql", "1", "0"}}));
    EXPECT_FALSE(std::filesystem::exists(m_folder.File("errors.log")));
}

// Cancel while a statement runs on the server: it finishes and is committed, the script's
// row shows what it did and that it was stopped, the next entry is listed as not run,
// neither bar is full, and the page says how the run ended.
TEST_F(EndToEndRunPgTest, CancelMidRunShowsAnHonestEnd) {
    // The second batch waits for a lock the test holds, so the Cancel lands while it runs
    // however fast or busy the machine is; the lock is let go once the Cancel was handled.
    List({{"load.sql", Insert("1") + "\ngo\n" + Insert("2") +
                           "; select pg_advisory_lock(4242)\ngo\n" + Insert("3") + "\ngo\n"},
          {"more.sql", Insert("4") + "\n"}});
    Canceller canceller;
    // Connected here, before any window exists: the driver sets the process's locale while it
    // connects, which no other thread may read meanwhile (the text shaping of Qt does).
    COdbcConnection watcher;
    ASSERT_EQ(watcher.ConnectTrusted(FromUtf8(PrivatePostgres::Server())), 0);
    std::vector<std::u16string> held;
    watcher.QueryFirstColumn(u"select pg_advisory_lock(4242)", held);
    CancelWhenSeen(canceller, watcher,
                   u"select count(*) from pg_stat_activity where query like "
                   u"'%pg_advisory_lock(4242)%' and wait_event_type = 'Lock' "
                   u"and pid <> pg_backend_pid()",
                   u"1", [&watcher] {
                       std::vector<std::u16string> released;
                       watcher.QueryFirstColumn(u"select pg_advisory_unlock(4242)", released);
                   });

    RunWizard(true, m_folder.File("errors.log"));
    canceller.Stop();

    EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("Do you wish to break execution?")});
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"load.sql (stopped)", "2", "0"},
                                                {"Not run: more.sql", "", ""}}));
    EXPECT_EQ(Progress().m_progressTotal->value(), 0);
    EXPECT_LT(Progress().m_progressFile->value(), 100);
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Stopped by you: 2 done, 0 errors in 1 entries; 1 entries not run"));
    EXPECT_EQ(Observe(FromUtf8("select string_agg(v, ',' order by v) from " + m_strTable)),
              std::vector<std::u16string>{u"1,2"});
    EXPECT_TRUE(m_wizard->isVisible());
    SaveScreenshot(m_wizard.get(), QStringLiteral("odbcrun-e2e-end-stopped-by-you"));
}

// Two data entries on two connections: while the first one's failed statement waits in the
// dialog, the other connection waits before its next batch; given up, the statement is
// counted, and the other entry then loads to its end.
TEST_F(EndToEndRunPgTest, TheErrorDialogHoldsTheOtherConnection) {
    std::string rows;
    for (int k = 0; k < 2000; ++k)
        rows += Insert("b" + std::to_string(k)) + "\ngo\n";
    List({{"a.sql", "insert into " + m_strTable + " values ('a', 'one too many')\ngo\n"},
          {"b.sql", rows}});
    const std::string countB = "select count(*) from " + m_strTable + " where v like 'b%'";
    int atOpen = -1;
    int later = -1;
    ModalDriver driver;
    driver.Then([&](QWidget* widget) {
        atOpen = std::stoi(ToUtf8(Observe(FromUtf8(countB)).at(0)));
        // However long the dialog stays open, at most the batch in flight is added. The
        // user-interface thread goes on serving the run meanwhile, so only the dialog holds
        // the other connection.
        for (int i = 0; i < 50; ++i) {
            QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
            std::this_thread::sleep_for(5ms);
            later = std::stoi(ToUtf8(Observe(FromUtf8(countB)).at(0)));
        }
        Click(*qobject_cast<TemplateDialog*>(widget), IDCANCEL);
    });

    RunWizard(false, m_folder.File("errors.log"), 2);

    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_GE(atOpen, 0);
    EXPECT_LE(later, atOpen + 1);
    EXPECT_LT(later, 2000);
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"a.sql", "0", "1"}, {"b.sql", "2000", "0"}}));
    EXPECT_EQ(Observe(FromUtf8(countB)), std::vector<std::u16string>{u"2000"});
}

// Cancel while two entries each wait on the server: both finish the batch in flight, both
// rows show what their entry did and that it was stopped, the entry after them is not run.
TEST_F(EndToEndRunPgTest, CancelStopsEveryConnection) {
    ObserverExecute(u"drop table if exists e2e_locked");
    ObserverExecute(u"create table e2e_locked (k int primary key)");
    // Each entry's second batch inserts a key the watcher has inserted and not committed,
    // so both wait until the watcher's transaction ends, after the Cancel was handled. (The
    // batch goes to the server after its journal record.)
    List({{"a.sql", Insert("a1") + "\ngo\ninsert into e2e_locked values (1)\ngo\n" + Insert("a3") +
                        "\ngo\n"},
          {"b.sql", Insert("b1") + "\ngo\ninsert into e2e_locked values (2)\ngo\n" + Insert("b3") +
                        "\ngo\n"},
          {"c.sql", "create table e2e_never (k int)\n"}});
    Canceller canceller;
    COdbcConnection watcher;
    ASSERT_EQ(watcher.ConnectTrusted(FromUtf8(PrivatePostgres::Server())), 0);
    ASSERT_EQ(watcher.DisableAutoCommit(), 0);
    ASSERT_EQ(watcher.Execute(u"insert into e2e_locked values (1), (2)"), 0);
    COdbcConnection observer;
    ASSERT_EQ(observer.ConnectTrusted(FromUtf8(PrivatePostgres::Server())), 0);
    CancelWhenSeen(canceller, observer,
                   u"select count(*) from pg_stat_activity where query like "
                   u"'%insert into e2e_locked values%' and wait_event_type = 'Lock' "
                   u"and pid <> pg_backend_pid()",
                   u"2", [&watcher] { watcher.Rollback(); });

    RunWizard(true, m_folder.File("errors.log"), 2);
    canceller.Stop();

    EXPECT_EQ(m_messages.Texts(), QStringList{QStringLiteral("Do you wish to break execution?")});
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"a.sql (stopped)", "2", "0"},
                                                {"b.sql (stopped)", "2", "0"},
                                                {"Not run: c.sql", "", ""}}));
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Stopped by you: 4 done, 0 errors in 2 entries; 1 entries not run"));
    EXPECT_EQ(Observe(FromUtf8("select string_agg(v, ',' order by v) from " + m_strTable)),
              std::vector<std::u16string>{u"a1,b1"});
    EXPECT_EQ(Observe(u"select count(*) from e2e_locked"), std::vector<std::u16string>{u"2"});
    EXPECT_EQ(Observe(u"select count(*) from pg_tables where tablename = 'e2e_never'"),
              std::vector<std::u16string>{u"0"});
    ObserverExecute(u"drop table if exists e2e_locked");
}

// A batch that ends its own session, with failures shown (not ignored): no error dialog,
// one message with the server's text, the batch logged once, and the rest not run.
TEST_F(EndToEndRunPgTest, ABatchThatEndsItsSessionStopsTheRun) {
    const std::string log = m_folder.File("errors.log");
    List({{"a.sql", Insert("1") + "\ngo\nSELECT pg_terminate_backend(pg_backend_pid())\ngo\n" +
                        Insert("3") + "\n"},
          {"b.sql", Insert("4") + "\n"}});
    ModalDriver driver;
    bool dialogShown = false;
    driver.Then([&](QWidget* widget) {
        dialogShown = true;
        Click(*qobject_cast<TemplateDialog*>(widget), IDCANCEL);
    });

    RunWizard(false, log);

    EXPECT_FALSE(dialogShown);
    ASSERT_EQ(m_messages.Boxes().size(), 1u) << m_messages.Texts().join('|').toStdString();
    EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Connection lost"));
    EXPECT_TRUE(m_messages.Boxes()[0].text.startsWith(
        QStringLiteral("The connection to the server was lost:\nFATAL: terminating connection "
                       "due to administrator command")))
        << m_messages.Boxes()[0].text.toStdString();
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"a.sql (connection lost)", "1", "1"},
                                                {"Not run: b.sql", "", ""}}));
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Connection lost: 1 done, 1 errors in 1 entries; 1 entries not "
                             "run\nFailed statements were logged to ") +
                  QString::fromStdString(log));
    EXPECT_EQ(Progress().m_progressTotal->value(), 0);
    EXPECT_EQ(Observe(FromUtf8("select string_agg(v, ',') from " + m_strTable)),
              std::vector<std::u16string>{u"1"});
    const std::string bytes = ScratchFolder::ReadFile(log);
    std::u16string text;
    for (size_t i = 2; i + 1 < bytes.size(); i += 2)
        text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                      static_cast<unsigned char>(bytes[i + 1]) << 8);
    const std::u16string record = u"SELECT pg_terminate_backend(pg_backend_pid())\r\n/* FATAL";
    EXPECT_NE(text.find(record), std::u16string::npos) << ToUtf8(text);
    EXPECT_EQ(text.find(record, text.find(record) + 1), std::u16string::npos) << "logged once";
    SaveScreenshot(m_wizard.get(), QStringLiteral("odbcrun-e2e-end-connection-lost"));
}

// The error log on a device that takes no more bytes: one message for the first failure
// that can't be logged however many follow, and an end that counts them, with the reason,
// instead of saying they were logged.
TEST_F(EndToEndRunPgTest, AFullErrorLogIsToldOnceAndCounted) {
    List({{"a.sql", "select nonsense_1\ngo\nselect nonsense_2\ngo\nselect nonsense_3\ngo\n" +
                        Insert("1") + "\n"}});

    RunWizard(true, "/dev/full");

    ASSERT_EQ(m_messages.Boxes().size(), 1u) << m_messages.Texts().join('|').toStdString();
    EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Error"));
    EXPECT_EQ(m_messages.Boxes()[0].text,
              QStringLiteral("Could not open or create log file:\n/dev/full\nError code %1\nNo "
                             "space left on device")
                  .arg(ENOSPC));
    EXPECT_EQ(Rows(), (std::vector<QStringList>{{"a.sql", "1", "3"}}));
    EXPECT_EQ(Progress().GetDlgItemText(IDC_STATIC_RUNEND),
              QStringLiteral("Completed: 1 done, 3 errors in 1 entries\n3 failed statements "
                             "could not be written to the error log /dev/full: No space left on "
                             "device"));
}

// FreeTDS, a driver for a real SQL Server: a server where nothing listens gives the driver's
// network error in the connection page's message, for either authentication.
TEST_F(EndToEndRunPgTest, TheConnectionPageShowsARealDriversNetworkError) {
    ASSERT_EQ(setenv("ODBCRUN_DRIVER", "FreeTDS", 1), 0);
    COdbcRunDlg wizard(m_scripts, m_connection);
    ASSERT_TRUE(wizard.CreateFromTemplate());
    wizard.show();
    auto& login = static_cast<COdbcRunPageLogin&>(*wizard.m_pPages[0]);
    login.SetDlgItemText(IDC_COMBO_SERVER, QStringLiteral("127.0.0.1,%1").arg(UnusedPort()));
    Navigate(wizard, IDC_WIZ_NEXT);
    Click(login, IDC_RADIO_LOGIN);
    login.SetDlgItemText(IDC_EDIT_USER, QStringLiteral("sa"));
    login.SetDlgItemText(IDC_EDIT_PASSWORD, QStringLiteral("secret"));
    Navigate(wizard, IDC_WIZ_NEXT);
    unsetenv("ODBCRUN_DRIVER");

    EXPECT_EQ(wizard.m_nCurPage, 0);
    ASSERT_EQ(m_messages.Boxes().size(), 2u);
    for (const ScriptedMessages::Box& box : m_messages.Boxes()) {
        EXPECT_EQ(box.caption, QStringLiteral("Connection Error!"));
        EXPECT_TRUE(box.text.startsWith(QStringLiteral("[FreeTDS]"))) << box.text.toStdString();
        EXPECT_TRUE(box.text.contains(
            QStringLiteral("Unable to connect: Adaptive Server is unavailable or does not exist")))
            << box.text.toStdString();
    }
}

} // namespace
