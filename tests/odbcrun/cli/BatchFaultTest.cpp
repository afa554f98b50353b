#include "BatchPgTest.h"
#include "OwnServerTest.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/SpawnedProcess.h"

#include <chrono>
#include <csignal>
#include <fstream>
#include <map>
#include <regex>
#include <sys/stat.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// The error log on a device that takes no more bytes: the run goes on, the user is told once
// and the end says how many failures were not logged, never that they were.
TEST_F(BatchPgTest, AFullErrorLogIsToldOnceAndNotCalledLogged) {
    WriteScriptList(m_folder,
                    {{"a.sql", "select nonsense_1;\ngo\nselect nonsense_2;\ngo\nselect 1;\n"}});
    EXPECT_EQ(Batch({"--connect", m_strConnect, "--error-log", "/dev/full",
                     m_folder.File("scripts.txt")}),
              3);
    EXPECT_EQ(m_out, "a.sql: 1 batch done, 2 failed\n"
                     "Completed: 1 batch done, 2 failed, in 1 entry; took T\n"
                     "2 failed statements could not be written to the error log /dev/full: No "
                     "space left on device\n");
    EXPECT_EQ(m_err,
              "odbcrun: a.sql: select nonsense_1;: ERROR: column \"nonsense_1\" does not "
              "exist; Error while executing the query,42703,1\n"
              "Error: Could not open or create log file:\n/dev/full\nError code " +
                  std::to_string(ENOSPC) +
                  "\nNo space left on device\n"
                  "odbcrun: a.sql: select nonsense_2;: ERROR: column \"nonsense_2\" does not "
                  "exist; Error while executing the query,42703,1\n"
                  "progress: 100%\n");
}

// A log that can't be created or appended stops the batch mode before anything runs. (Tests
// run as root, to whom a read-only folder is writable: a path below a regular file and a
// folder in the log's place stand in for it.)
TEST_F(BatchPgTest, AnErrorLogThatCantBeWrittenStopsTheStart) {
    WriteScriptList(m_folder, {{"a.sql", "create table t (a int);\n"}});
    m_folder.Write("plain", "x");
    const struct {
        std::string log, reason;
    } cases[] = {
        {m_folder.File("plain") + "/errors.log", "Not a directory"},
        {m_folder.Folder(), "Is a directory"},
        {m_folder.File("missing") + "/errors.log", "No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(
            Batch({"--connect", m_strConnect, "--error-log", c.log, m_folder.File("scripts.txt")}),
            2);
        EXPECT_EQ(m_err,
                  "odbcrun: the error log " + c.log + " can't be written: " + c.reason + "\n");
        EXPECT_EQ(m_out, "");
    }
    EXPECT_TRUE(Query("select count(*) from pg_tables where tablename = 't'") ==
                std::vector<std::string>{"0"});
}

// A FIFO or a device as the list is refused at once: the first would block the open for
// ever, the second never end. As a script, it gets a row of its own and is never opened.
TEST_F(BatchPgTest, FifosAndDevicesAreRefusedAtOnce) {
    ASSERT_EQ(mkfifo(m_folder.File("fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(m_folder.File("pipe.sql").c_str(), 0600), 0);
    for (const std::string& list : {m_folder.File("fifo.txt"), std::string("/dev/zero")}) {
        EXPECT_EQ(Batch({"--connect", m_strConnect, list}), 2);
        EXPECT_EQ(m_err, "odbcrun: " + list + " is " +
                             (list == "/dev/zero" ? "a device" : "a FIFO (named pipe)") +
                             ", not a regular file\n");
    }
    m_folder.Write("scripts.txt", "pipe.sql\n/dev/zero\n");
    EXPECT_EQ(BatchOnList(), 3);
    EXPECT_EQ(m_out,
              "Not a regular file: pipe.sql (a FIFO (named pipe))\n"
              "Not a regular file: /dev/zero (a device)\n"
              "Completed: 0 batches done, 0 failed, in 2 entries; 2 could not be opened; took T\n");
}

// --statement-timeout gives up a statement that runs too long: it fails and is logged, and
// the run goes on.
TEST_F(BatchPgTest, AStatementTimeoutGivesUpALongStatement) {
    WriteScriptList(m_folder, {{"a.sql", "select pg_sleep(30);\ngo\nselect 1;\n"}});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(BatchOnList({"--statement-timeout", "1"}), 3);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(m_out.rfind("a.sql: 1 batch done, 1 failed\n", 0), 0u) << m_out;

    EXPECT_EQ(Batch({"--statement-timeout", "soon", m_folder.File("scripts.txt")}), 2);
    EXPECT_EQ(m_err, "odbcrun: --statement-timeout needs a whole number of seconds\n"
                     "Try 'odbcrun --help'.\n");
}

// The second Ctrl-C (or SIGTERM, or SIGHUP) cancels the statement in progress: the run ends
// at once, the statement is logged as cancelled, each signal is answered at once, and the
// status and the end line say which signal.
TEST_F(OwnServerTest, ASecondInterruptCancelsTheStatement) {
    const struct {
        std::vector<int> signals;
        int status;
        std::string stoppedBy, cancelledBy, told;
    } cases[] = {
        {{SIGINT, SIGINT},
         130,
         "you",
         "the user",
         "odbcrun: Ctrl-C: stopping after the current statement; press Ctrl-C again to cancel "
         "it\nodbcrun: Ctrl-C: cancelling the statement in progress and stopping\n"},
        {{SIGTERM},
         143,
         "SIGTERM",
         "SIGTERM",
         "odbcrun: SIGTERM: cancelling the statement in progress and stopping\n"},
        {{SIGHUP},
         129,
         "SIGHUP",
         "SIGHUP",
         "odbcrun: SIGHUP: cancelling the statement in progress and stopping\n"},
    };
    for (const auto& c : cases) {
        WriteScriptList(m_folder,
                        {{"a.sql", "insert into t values (1);\ngo\nselect pg_sleep(120);\ngo\n"
                                   "insert into t values (2);\n"},
                         {"b.sql", "insert into t values (3);\n"}});
        std::filesystem::remove(m_folder.File("errors.log"));
        // A new load each time, not one over the journal of the load stopped before.
        std::filesystem::remove(m_folder.File("scripts.txt.journal"));
        SpawnedProcess run;
        ASSERT_TRUE(Start(run)) << run.Error();
        ASSERT_NE(WaitForStatement("pg_sleep(120)"), 0) << run.Err();
        const auto start = std::chrono::steady_clock::now();
        for (const int signal : c.signals) {
            run.Signal(signal);
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(run.Wait(20s), ProcessEnd::Exit(c.status)) << run.Err();
        EXPECT_NE(run.Err().find(c.told), std::string::npos) << run.Err();
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(std::regex_replace(run.Out(), std::regex("took [0-9.]+ s"), "took T"),
                  "a.sql (stopped): 1 batch done, 1 failed\nNot run: b.sql\n"
                  "Stopped by " +
                      c.stoppedBy +
                      ": 1 batch done, 1 failed, in 1 entry; 1 not run; took T\n"
                      "Failed statements were logged to " +
                      m_folder.File("errors.log") + "\n");
        const std::string log = ErrorLogText(m_folder.Read("errors.log"));
        // Cut short by the cancel, the batch is left to --resume, never to a rerun.
        EXPECT_NE(log.find("/* ===== Left to --resume: cancelled; not rerun from this log ===== "
                           "*/\r\n-- select pg_sleep(120);\r\n/* Cancelled by " +
                           c.cancelledBy + ": "),
                  std::string::npos)
            << log;
        EXPECT_EQ(Sql("select count(*) from pg_stat_activity where query like '%pg_sleep(120)%' "
                      "and pid <> pg_backend_pid() and state = 'active'"),
                  "0");
        Sql("delete from t");
    }
}

// With entries loading on two connections, the cancel reaches the statement on each: no
// row of either goes in, and the run ends at once.
TEST_F(OwnServerTest, ACancelReachesEveryConnectionOfAParallelRun) {
    Sql("create table s (a int)");
    Sql("create function slow() returns trigger as $$ begin perform pg_sleep(120); return new; "
        "end $$ language plpgsql");
    Sql("create trigger slow before insert on s for each row execute function slow()");
    WriteScriptList(m_folder, {{"a.sql", "insert into s values (1);\n"},
                               {"b.sql", "insert into s values (2);\n"}});
    SpawnedProcess run;
    ASSERT_TRUE(Start(run, {"--jobs", "2"})) << run.Error();
    const std::string both = "select count(*) from pg_stat_activity where query like "
                             "'%into s values%' and pid <> pg_backend_pid() and state = 'active'";
    for (int i = 0; i < 2000 && Sql(both) != "2"; ++i)
        std::this_thread::sleep_for(10ms);
    ASSERT_EQ(Sql(both), "2") << run.Err();
    const auto start = std::chrono::steady_clock::now();
    run.Signal(SIGTERM);
    EXPECT_EQ(run.Wait(20s), ProcessEnd::Exit(143)) << run.Err();
    EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
    EXPECT_EQ(Sql("select count(*) from s"), "0");
    EXPECT_EQ(Sql(both), "0");
    const std::string log = ErrorLogText(m_folder.Read("errors.log"));
    for (const char* statement : {"-- insert into s values (1);", "-- insert into s values (2);"})
        EXPECT_NE(log.find(statement), std::string::npos) << log;
}

// A server that no longer answers (its processes stopped) can't even take the cancel: the
// second Ctrl-C still ends the run within seconds, logging the statement as cancelled.
TEST_F(OwnServerTest, ASecondInterruptEndsARunOnAFrozenServer) {
    WriteScriptList(m_folder,
                    {{"a.sql", "insert into t values (1);\ngo\nselect pg_sleep(120);\n"}});
    SpawnedProcess run;
    ASSERT_TRUE(Start(run)) << run.Error();
    const int backend = WaitForStatement("pg_sleep(120)");
    ASSERT_NE(backend, 0) << run.Err();
    std::ifstream pidFile(DataDir() + "/postmaster.pid");
    int postmaster = 0;
    pidFile >> postmaster;
    ASSERT_GT(postmaster, 0);
    kill(postmaster, SIGSTOP);
    kill(backend, SIGSTOP);
    run.Signal(SIGINT);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    run.Signal(SIGINT);
    const ProcessEnd end = run.Wait(20s);
    const auto took = std::chrono::steady_clock::now() - start;
    kill(backend, SIGCONT);
    kill(postmaster, SIGCONT);
    EXPECT_EQ(end, ProcessEnd::Exit(130)) << run.Err();
    EXPECT_LT(took, 8s);
    EXPECT_EQ(run.Err(), "odbcrun: Ctrl-C: stopping after the current statement; press Ctrl-C "
                         "again to cancel it\nodbcrun: Ctrl-C: cancelling the statement in "
                         "progress and stopping\nodbcrun: the server did not answer the cancel "
                         "within 3 seconds; stopped without waiting for it\n");
    const std::string log = ErrorLogText(m_folder.Read("errors.log"));
    EXPECT_NE(log.find("/* ===== Left to --resume: cancelled; not rerun from this log ===== "
                       "*/\r\n-- select pg_sleep(120);\r\n/* Cancelled by the user: the server "
                       "did not answer the cancel */"),
              std::string::npos)
        << log;
}

// The server stopped at once in the middle of a run: the run ends at once with the
// connection lost, and every row it reported committed is in the table after a restart.
TEST_F(OwnServerTest, AServerStoppedAtOnceLosesNothingReportedCommitted) {
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "insert into t select " + std::to_string(i) + " from pg_sleep(0.01);\ngo\n";
    WriteScriptList(m_folder, {{"a.sql", script}, {"b.sql", "insert into t values (-1);\n"}});
    SpawnedProcess run;
    ASSERT_TRUE(Start(run)) << run.Error();
    for (int i = 0; i < 2000 && Sql("select count(*) from t") < "1"; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(PgCtl({"stop", "-m", "immediate"}), ProcessEnd::Exit(0));
    const auto stopped = std::chrono::steady_clock::now();
    const ProcessEnd end = run.Wait(30s);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    ASSERT_EQ(PgCtl({"-l", DataDir() + "/../server.log", "-o", "-p " + s_env["PGPORT"], "-w", "-t",
                     "60", "start"}),
              ProcessEnd::Exit(0));
    EXPECT_EQ(end, ProcessEnd::Exit(1)) << run.Err();
    const std::string out = run.Out();
    const size_t lost = out.find("Connection lost: ");
    ASSERT_NE(lost, std::string::npos) << out;
    EXPECT_NE(out.find("a.sql (connection lost): "), std::string::npos) << out;
    EXPECT_NE(out.find("Not run: b.sql\n"), std::string::npos) << out;
    const int done = std::stoi(out.substr(lost + 17));
    EXPECT_GT(done, 0);
    // The batch in flight may have committed on the server without the run hearing of it.
    const int rows = std::stoi(Sql("select count(*) from t"));
    EXPECT_GE(rows, done);
    EXPECT_LE(rows, done + 1);
}

} // namespace
