#include "BatchPgTest.h"
#include "OwnServerTest.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/SpawnedProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <filesystem>
#include <functional>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

constexpr int kScripts = 3;
constexpr int kBatches = 200; // per script, one row each

// Batches of one row each into a table without a key, so that a batch sent twice shows as a
// duplicate and one never sent as a gap.
std::string Rows(int first) {
    std::string script;
    for (int k = first; k < first + kBatches; ++k) {
        script += "insert into loaded values (" + std::to_string(k) + ");\ngo\n";
    }
    return script;
}

// A list that loads kScripts * kBatches rows, one batch at a time, into the table loaded,
// and faults played on the loader as a process of its own, each followed by --resume with
// the defaults. After every fault and at the end, every row is there at most once; at the
// end, every row exactly once.
class BatchExactlyOnceTest : public BatchPgTest {
protected:
    void SetUp() override {
        BatchPgTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        std::vector<std::pair<std::string, std::string>> scripts = {
            {"schema.sql", "create table loaded (k int);\n"}};
        for (int i = 0; i < kScripts; ++i) {
            scripts.push_back({"rows" + std::to_string(i) + ".sql", Rows(i * kBatches)});
        }
        WriteScriptList(m_folder, scripts);
    }

    bool Start(SpawnedProcess& run, bool resume) {
        std::vector<std::string> args = {"--batch", "--connect", m_strConnect, "--error-log",
                                         m_strLog};
        if (resume) {
            args.push_back("--resume");
        }
        args.push_back(m_folder.File("scripts.txt"));
        return run.Start(ODBCRUN_PROGRAM, args);
    }

    // The rows loaded and how many of them differ; -1 before the table is there.
    std::pair<int, int> Counts() {
        const std::vector<std::string> rows =
            Query("select count(*) || ' ' || count(distinct k) from loaded");
        if (rows.size() != 1) {
            return {-1, -1};
        }
        const size_t blank = rows[0].find(' ');
        return {std::stoi(rows[0].substr(0, blank)), std::stoi(rows[0].substr(blank + 1))};
    }

    // Waits until at least rows are loaded, up to a deadline; false when they never were.
    bool WaitForRows(int rows) {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (Counts().first < rows) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(2ms);
        }
        return true;
    }

    // Ends the loader's session on the server, as a lost connection would.
    void TerminateLoader() {
        Query("select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
              m_strDatabase + "' and pid <> pg_backend_pid()");
    }

    static constexpr int kAll = kScripts * kBatches;
};

} // namespace

// Each fault stops a load with defaults part-way; --resume, again with the defaults, then
// loads the rest. A kill -9 can land anywhere, even between a commit and its line in the
// journal file: the journal table, committed with each batch, says where the run got to.
TEST_F(BatchExactlyOnceTest, EveryRowOnceAfterEachFault) {
    const struct {
        const char* name;
        int faults;
        std::function<void(SpawnedProcess&)> fault;
        ProcessEnd end; // of the run the fault stops
    } cases[] = {
        {"kill -9", 10, [](SpawnedProcess& run) { run.Signal(SIGKILL); },
         ProcessEnd::Signal(SIGKILL)},
        {"the connection terminated mid-batch", 3, [this](SpawnedProcess&) { TerminateLoader(); },
         ProcessEnd::Exit(1)},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_database.Execute(u"drop table if exists loaded");
        std::remove(m_folder.File("scripts.txt.journal").c_str());
        const int step = kAll / (c.faults + 2);
        bool completed = false;
        for (int i = 0; i < c.faults && !completed; ++i) {
            SpawnedProcess run;
            ASSERT_TRUE(Start(run, i > 0)) << run.Error();
            ASSERT_TRUE(WaitForRows(step * (i + 1))) << run.Err();
            c.fault(run);
            const ProcessEnd end = run.Wait(60s);
            // A run quicker than the fault completes: nothing is left to resume.
            completed = end == ProcessEnd::Exit(0);
            if (!completed) {
                EXPECT_EQ(end, c.end) << run.Err();
            }
            const auto [rows, distinct] = Counts();
            EXPECT_EQ(rows, distinct) << "after fault " << i + 1;
        }
        if (!completed) {
            EXPECT_EQ(BatchOnList({"--resume"}), 0) << m_err;
        }
        EXPECT_EQ(Counts(), std::make_pair(kAll, kAll));
        // A completed run leaves no journal table behind.
        EXPECT_EQ(Query("select count(*) from pg_tables where tablename = 'odbcrun_journal'"),
                  std::vector<std::string>{"0"});
    }
}

namespace {

// A list whose first data script waits on the server while the table hold has a row: a
// moment in which the load is surely under way.
class BatchOneRunTest : public BatchExactlyOnceTest {
protected:
    void SetUp() override {
        BatchExactlyOnceTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        WriteScriptList(m_folder, {{"schema.sql", "create table loaded (k int);\n"
                                                  "create table hold (x int);\n"
                                                  "insert into hold values (1);\n"},
                                   {"rows.sql", "insert into loaded values (1);\ngo\n"
                                                "select pg_sleep(30) from hold;\ngo\n"
                                                "insert into loaded values (2);\ngo\n"}});
    }

    // Waits until the loader sleeps on the server, up to a deadline.
    bool WaitUntilItSleeps() {
        const std::string query = "select count(*) from pg_stat_activity where datname = '" +
                                  m_strDatabase +
                                  "' and query like '%pg_sleep(30) from hold%' and pid <> "
                                  "pg_backend_pid()";
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (Query(query) != std::vector<std::string>{"1"}) {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(5ms);
        }
        return true;
    }
    // Lets the loader's sleep end at once: no more rows to sleep for.
    void Release() {
        TerminateLoader();
        m_database.Execute(u"delete from hold");
    }
};

} // namespace

// One run loads a list at a time, and a plain run never loads a list again by surprise:
// a second run while the first goes on is refused naming the first's process; over the
// journal of a stopped load it is refused naming --resume and --restart; over a load that
// completed into the same database, however the list's path or the server's name is
// spelled, it is refused naming when. --restart loads anyway; a list named through a link
// finds its entries beside the file the link points to.
TEST_F(BatchOneRunTest, OneRunPerListAndNoLoadRepeatedUnasked) {
    SpawnedProcess first;
    ASSERT_TRUE(Start(first, false)) << first.Error();
    ASSERT_TRUE(WaitUntilItSleeps()) << first.Err();

    EXPECT_EQ(BatchOnList(), 2);
    EXPECT_NE(m_err.find("is held by another run of the list (process " +
                         std::to_string(first.Pid()) + ")"),
              std::string::npos)
        << m_err;
    EXPECT_EQ(m_out, "");

    first.Signal(SIGKILL);
    EXPECT_EQ(first.Wait(20s), ProcessEnd::Signal(SIGKILL));
    Release();
    EXPECT_EQ(Counts(), std::make_pair(1, 1));

    EXPECT_EQ(BatchOnList(), 2);
    EXPECT_NE(m_err.find("has the journal of a load that stopped part-way: --resume continues "
                         "it, --restart loads the list from its start"),
              std::string::npos)
        << m_err;
    EXPECT_EQ(BatchOnList({"--resume"}), 0) << m_err;
    EXPECT_EQ(Counts(), std::make_pair(2, 2));

    std::filesystem::create_directory(m_folder.File("sub"));
    const std::string link = m_folder.File("sub/link.txt");
    ASSERT_EQ(symlink(m_folder.File("scripts.txt").c_str(), link.c_str()), 0);
    const std::string loopback =
        "DRIVER={SQL Server};SERVER=localhost;DATABASE=" + m_strDatabase + ";";
    const struct {
        std::string connect, list;
    } spellings[] = {
        {m_strConnect, m_folder.File("scripts.txt")},
        {m_strConnect, link},
        {m_strConnect, m_folder.Folder() + "/./../" +
                           std::filesystem::path(m_folder.Folder()).filename().string() +
                           "/scripts.txt"},
        {loopback, m_folder.File("scripts.txt")},
    };
    for (const auto& s : spellings) {
        SCOPED_TRACE(s.connect + " " + s.list);
        EXPECT_EQ(Batch({"--connect", s.connect, "--error-log", m_strLog, s.list}), 2);
        EXPECT_NE(m_err.find(" was loaded completely into database " + m_strDatabase),
                  std::string::npos)
            << m_err;
        EXPECT_NE(m_err.find("; loading it again would add its rows a second time (--restart "
                             "loads it anyway)"),
                  std::string::npos)
            << m_err;
    }
    EXPECT_EQ(Counts(), std::make_pair(2, 2));

    // The link's entries are found beside the list it points to.
    m_database.Execute(u"drop table loaded");
    m_database.Execute(u"drop table hold");
    EXPECT_EQ(Batch({"--connect", m_strConnect, "--error-log", m_strLog, "--restart", link}), 0)
        << m_err;
    EXPECT_EQ(Counts(), std::make_pair(2, 2));
}

// A journal on a disk that fills up stops the run after the batch in flight, saying why,
// and leaves only whole records: --resume, once there is room again, loads the rest with
// every row once. Needs a small file system of its own, which only root can mount.
TEST_F(BatchExactlyOnceTest, AJournalOnAFullDiskStopsTheRunAndResumesExactly) {
    if (geteuid() != 0) {
        GTEST_SKIP() << "mounting a small tmpfs needs root";
    }
    const std::string disk = m_folder.File("disk");
    std::filesystem::create_directory(disk);
    SpawnedProcess mount;
    ASSERT_TRUE(mount.Start("mount", {"-t", "tmpfs", "-o", "size=256k", "tmpfs", disk}));
    if (mount.Wait(20s) != ProcessEnd::Exit(0)) {
        GTEST_SKIP() << "tmpfs could not be mounted: " << mount.Err();
    }
    struct Unmount {
        std::string disk;
        ~Unmount() {
            SpawnedProcess umount;
            if (umount.Start("umount", {disk})) {
                umount.Wait(std::chrono::seconds(20));
            }
        }
    } unmount{disk};
    std::vector<std::string> files = {"scripts.txt", "schema.sql"};
    for (int i = 0; i < kScripts; ++i) {
        files.push_back("rows" + std::to_string(i) + ".sql");
    }
    for (const std::string& name : files) {
        std::filesystem::copy_file(m_folder.File(name), disk + "/" + name);
    }
    // The rest of the disk filled but for one page, which holds the journal's first records.
    std::string filler(4096, 'x');
    {
        std::FILE* f = std::fopen((disk + "/filler").c_str(), "wb");
        ASSERT_NE(f, nullptr);
        while (std::fwrite(filler.data(), 1, filler.size(), f) == filler.size() &&
               std::fflush(f) == 0) {
        }
        std::fclose(f);
    }
    std::filesystem::resize_file(disk + "/filler",
                                 std::filesystem::file_size(disk + "/filler") - 4096);

    const std::vector<std::string> args = {"--connect", m_strConnect, "--error-log", m_strLog,
                                           disk + "/scripts.txt"};
    EXPECT_EQ(Batch(args), 1);
    EXPECT_NE(m_err.find("could not be written: No space left on device; the run stopped after "
                         "the batch in flight, and --resume continues exactly from the last "
                         "recorded batch"),
              std::string::npos)
        << m_err;
    const std::string journal = ScratchFolder::ReadFile(disk + "/scripts.txt.journal");
    EXPECT_TRUE(journal.ends_with("\n")) << journal;
    const auto [rows, distinct] = Counts();
    EXPECT_GT(rows, 0);
    EXPECT_LT(rows, kAll);
    EXPECT_EQ(rows, distinct);

    std::filesystem::remove(disk + "/filler");
    std::vector<std::string> resume = args;
    resume.insert(resume.begin(), "--resume");
    EXPECT_EQ(Batch(resume), 0) << m_err;
    EXPECT_EQ(Counts(), std::make_pair(kAll, kAll));
}

namespace {

// A load of one row a batch on a server of the test's own, which the faults stop or crash
// part-way; then --resume and a rerun of the error log, with the defaults.
class ServerFaultExactlyOnceTest : public OwnServerTest {
protected:
    static constexpr int kRows = 3 * kBatches;

    // Runs the batch mode with args to its end, on the test's server; what it printed in
    // output.
    ProcessEnd Run(std::vector<std::string> args, std::string& output) {
        args.insert(args.begin(), {"--batch", "--server", "127.0.0.1"});
        SpawnedProcess run;
        SpawnedProcess::Environment environment(s_env.begin(), s_env.end());
        if (!run.Start(ODBCRUN_PROGRAM, args, environment)) {
            output = run.Error();
            return ProcessEnd{};
        }
        const ProcessEnd end = run.Wait(120s);
        output = run.Out() + run.Err();
        return end;
    }

    int Rows() {
        const std::string rows = Sql("select count(*) from t");
        return rows.empty() ? -1 : std::stoi(rows);
    }

    // Waits until the server answers again, up to a deadline.
    static bool WaitForServer() {
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (Sql("select 1") != "1") {
            if (std::chrono::steady_clock::now() > deadline) {
                return false;
            }
            std::this_thread::sleep_for(20ms);
        }
        return true;
    }
};

} // namespace

// The server stopped at once (pg_ctl stop -m immediate) or crashed (a backend killed, and
// the server recovering by itself) while batches commit: the run ends with the connection
// lost, --resume loads the rest, and a rerun of the error log afterwards sends nothing again:
// every row exactly once, even the batch whose commit was never answered.
TEST_F(ServerFaultExactlyOnceTest, EveryRowOnceAfterTheServerStopsMidCommit) {
    std::vector<std::pair<std::string, std::string>> scripts;
    for (int i = 0; i < 3; ++i) {
        std::string script;
        for (int k = i * kBatches; k < (i + 1) * kBatches; ++k) {
            script += "insert into t select " + std::to_string(k) + " from pg_sleep(0.005);\ngo\n";
        }
        scripts.push_back({"rows" + std::to_string(i) + ".sql", script});
    }
    WriteScriptList(m_folder, scripts);
    const std::string log = m_folder.File("errors.log");

    const struct {
        const char* name;
        std::function<bool()> fault; // false when the server did not come back
    } cases[] = {
        {"pg_ctl stop -m immediate, then started again",
         [] {
             return PgCtl({"stop", "-m", "immediate"}) == ProcessEnd::Exit(0) &&
                    PgCtl({"-l", DataDir() + "/../server.log", "-o", "-p " + s_env["PGPORT"], "-w",
                           "-t", "60", "start"}) == ProcessEnd::Exit(0) &&
                    WaitForServer();
         }},
        {"the loader's backend killed, the server recovering by itself",
         [] {
             const int backend = WaitForStatement("insert into t");
             return backend != 0 && kill(backend, SIGKILL) == 0 && WaitForServer();
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        Sql("delete from t");
        std::filesystem::remove(m_folder.File("scripts.txt.journal"));
        std::filesystem::remove(log);

        SpawnedProcess run;
        ASSERT_TRUE(Start(run)) << run.Error();
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (Rows() < kRows / 4 && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(5ms);
        }
        ASSERT_GE(Rows(), kRows / 4) << run.Err();
        ASSERT_TRUE(c.fault());
        EXPECT_EQ(run.Wait(60s), ProcessEnd::Exit(1)) << run.Err();
        EXPECT_NE(run.Out().find("Connection lost: "), std::string::npos) << run.Out();
        const int stoppedAt = Rows();
        EXPECT_LT(stoppedAt, kRows);
        EXPECT_EQ(Sql("select count(distinct a) from t"), std::to_string(stoppedAt));

        std::string err;
        EXPECT_EQ(Run({"--error-log", log, "--resume", m_folder.File("scripts.txt")}, err),
                  ProcessEnd::Exit(0))
            << err;
        EXPECT_EQ(Sql("select count(*) || ' ' || count(distinct a) from t"),
                  std::to_string(kRows) + " " + std::to_string(kRows));

        // The batch cut by the fault is in the error log only as a record left to --resume.
        const std::string logText = ErrorLogText(m_folder.Read("errors.log"));
        EXPECT_NE(logText.find("Left to --resume"), std::string::npos) << logText;
        // It stays there, not sent: the rerun ends with it still to do.
        EXPECT_EQ(Run({"--rerun-log", log}, err), ProcessEnd::Exit(3)) << err << logText;
        EXPECT_NE(err.find("Rerun: 0 done, 0 still failing of 1 records; 1 left to --resume\n"),
                  std::string::npos)
            << err;
        EXPECT_EQ(Sql("select count(*) || ' ' || count(distinct a) from t"),
                  std::to_string(kRows) + " " + std::to_string(kRows));
    }
}
