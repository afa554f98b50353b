#include "BatchPgTest.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <map>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>

extern char** environ;

using namespace std::chrono_literals;

namespace {

// The error log on a device that takes no more bytes: the run goes on, the user is told once
// and the end says how many failures were not logged, never that they were.
TEST_F(BatchPgTest, AFullErrorLogIsToldOnceAndNotCalledLogged) {
    WriteFile("scripts.txt", "a.sql\n");
    WriteFile("a.sql", "select nonsense_1;\ngo\nselect nonsense_2;\ngo\nselect 1;\n");
    EXPECT_EQ(Batch({"--connect", m_strConnect, "--error-log", "/dev/full", PathOf("scripts.txt")}),
              1);
    EXPECT_EQ(m_out, "a.sql: 1 done, 2 errors\n"
                     "Completed: 1 done, 2 errors in 1 entries\n"
                     "2 failed statements could not be written to the error log /dev/full: No "
                     "space left on device\n");
    EXPECT_EQ(m_err, "Error: Could not open or create log file:\n/dev/full\nError code " +
                         std::to_string(ENOSPC) + "\nNo space left on device\nprogress: 100%\n");
}

// A log that can't be created or appended stops the batch mode before anything runs. (Tests
// run as root, to whom a read-only folder is writable: a path below a regular file and a
// folder in the log's place stand in for it.)
TEST_F(BatchPgTest, AnErrorLogThatCantBeWrittenStopsTheStart) {
    WriteFile("scripts.txt", "a.sql\n");
    WriteFile("a.sql", "create table t (a int);\n");
    WriteFile("plain", "x");
    const struct {
        std::string log, reason;
    } cases[] = {
        {PathOf("plain") + "/errors.log", "Not a directory"},
        {m_dir.string(), "Is a directory"},
        {PathOf("missing") + "/errors.log", "No such file or directory"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Batch({"--connect", m_strConnect, "--error-log", c.log, PathOf("scripts.txt")}),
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
    ASSERT_EQ(mkfifo(PathOf("fifo.txt").c_str(), 0600), 0);
    ASSERT_EQ(mkfifo(PathOf("pipe.sql").c_str(), 0600), 0);
    for (const std::string& list : {PathOf("fifo.txt"), std::string("/dev/zero")}) {
        EXPECT_EQ(Batch({"--connect", m_strConnect, list}), 2);
        EXPECT_EQ(m_err, "odbcrun: " + list + " is " +
                             (list == "/dev/zero" ? "a device" : "a FIFO (named pipe)") +
                             ", not a regular file\n");
    }
    WriteFile("scripts.txt", "pipe.sql\n/dev/zero\n");
    EXPECT_EQ(BatchOnList(), 1);
    EXPECT_EQ(m_out, "Not a regular file: pipe.sql (a FIFO (named pipe))\n"
                     "Not a regular file: /dev/zero (a device)\n"
                     "Completed: 0 done, 0 errors in 2 entries; 2 could not be opened\n");
}

// --statement-timeout gives up a statement that runs too long: it fails and is logged, and
// the run goes on.
TEST_F(BatchPgTest, AStatementTimeoutGivesUpALongStatement) {
    WriteFile("scripts.txt", "a.sql\n");
    WriteFile("a.sql", "select pg_sleep(30);\ngo\nselect 1;\n");
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(BatchOnList({"--statement-timeout", "1"}), 1);
    EXPECT_LT(std::chrono::steady_clock::now() - start, 15s);
    EXPECT_EQ(m_out.rfind("a.sql: 1 done, 1 errors\n", 0), 0u) << m_out;

    EXPECT_EQ(Batch({"--statement-timeout", "soon", PathOf("scripts.txt")}), 2);
    EXPECT_EQ(m_err, "odbcrun: --statement-timeout needs a whole number of seconds\n"
                     "Try 'odbcrun --help'.\n");
}

// A server of the test's own, for what a shared one can't take: stopped at once, or frozen.
class OwnServerTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        s_dir =
            std::filesystem::temp_directory_path() / ("odbcrun-own-" + std::to_string(getpid()));
        const std::string start =
            std::string("'") + PGSERVER_SCRIPT + "' start '" + s_dir.string() + "' >/dev/null";
        if (std::system(start.c_str()) != 0)
            return;
        std::ifstream env(s_dir / "env");
        std::string line;
        while (std::getline(env, line)) {
            const size_t eq = line.find('=');
            if (line.rfind("export ", 0) != 0 || eq == std::string::npos)
                continue;
            std::string value = line.substr(eq + 1);
            if (value.size() >= 2 && value.front() == '\'')
                value = value.substr(1, value.size() - 2);
            s_env[line.substr(7, eq - 7)] = value;
        }
        // Every commit the run reports must survive the server's sudden end.
        Sql("alter system set synchronous_commit = on");
        Sql("alter system set fsync = on");
        Sql("select pg_reload_conf()");
    }
    static void TearDownTestSuite() {
        const std::string stop =
            std::string("'") + PGSERVER_SCRIPT + "' stop '" + s_dir.string() + "' >/dev/null 2>&1";
        if (std::system(stop.c_str()) != 0) {
        }
    }
    void SetUp() override {
        if (s_env.count("PGPORT") == 0)
            GTEST_SKIP() << "the test's own server did not start";
        m_dir = s_dir / ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::filesystem::create_directories(m_dir);
        Sql("drop table if exists t");
        Sql("create table t (a int)");
    }

    // psql as the trusted user on the test's server; the first column of the rows.
    static std::string Sql(const std::string& statement) {
        const std::string command = "'" + Bin() + "/psql' -X -At -h '" + s_env["PGHOST"] + "' -p " +
                                    s_env["PGPORT"] + " -d " + s_env["PGSERVER_TRUSTED_USER"] +
                                    " -c \"" + statement + "\" 2>/dev/null";
        std::string out;
        if (FILE* pipe = popen(command.c_str(), "r")) {
            char buffer[4096];
            size_t got;
            while ((got = fread(buffer, 1, sizeof buffer, pipe)) > 0)
                out.append(buffer, got);
            pclose(pipe);
        }
        while (!out.empty() && out.back() == '\n')
            out.pop_back();
        return out;
    }
    static std::string Bin() {
        for (const char* dir : {"/usr/lib/postgresql/15/bin", "/usr/lib/postgresql/16/bin"})
            if (std::filesystem::exists(std::string(dir) + "/pg_ctl"))
                return dir;
        return "/usr/lib/postgresql/15/bin";
    }
    static std::string DataDir() {
        std::string run = s_dir.string();
        if (std::filesystem::exists(s_dir / "rundir")) {
            std::ifstream in(s_dir / "rundir");
            std::getline(in, run);
        }
        return run + "/data";
    }
    // pg_ctl as the cluster's owner.
    static int PgCtl(const std::string& arguments) {
        const std::string owner = getuid() == 0 ? "runuser -u postgres -- " : "";
        return std::system((owner + "'" + Bin() + "/pg_ctl' -D '" + DataDir() + "' " + arguments +
                            " >/dev/null 2>&1")
                               .c_str());
    }

    void WriteFile(const std::string& name, const std::string& bytes) {
        std::ofstream(m_dir / name, std::ios::binary) << bytes;
    }
    std::string Read(const std::string& name) {
        std::ifstream in(m_dir / name, std::ios::binary);
        return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    }
    // Starts odbcrun's batch mode on the list with the server's environment; its output in
    // out.txt and err.txt.
    pid_t Start(std::vector<std::string> extra = {}) {
        std::vector<std::string> env;
        for (char** e = environ; *e; ++e) {
            const std::string entry = *e;
            if (s_env.count(entry.substr(0, entry.find('='))) == 0)
                env.push_back(entry);
        }
        for (const auto& [name, value] : s_env)
            env.push_back(name + "=" + value);
        std::vector<std::string> args{ODBCRUN_PROGRAM, "--batch",
                                      "--server",      "127.0.0.1",
                                      "--error-log",   (m_dir / "errors.log").string()};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back((m_dir / "scripts.txt").string());
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string out = (m_dir / "out.txt").string(), err = (m_dir / "err.txt").string();
        posix_spawn_file_actions_addopen(&actions, 1, out.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        posix_spawn_file_actions_addopen(&actions, 2, err.c_str(), O_WRONLY | O_CREAT | O_TRUNC,
                                         0600);
        std::vector<char*> argv, envp;
        for (std::string& arg : args)
            argv.push_back(arg.data());
        argv.push_back(nullptr);
        for (std::string& entry : env)
            envp.push_back(entry.data());
        envp.push_back(nullptr);
        pid_t pid = -1;
        posix_spawn(&pid, ODBCRUN_PROGRAM, &actions, nullptr, argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // Waits until the server runs a statement holding text; its backend's pid, or 0.
    static int WaitForStatement(const std::string& text) {
        for (int i = 0; i < 2000; ++i) {
            const std::string pid =
                Sql("select pid from pg_stat_activity where query like '%" + text +
                    "%' and pid <> pg_backend_pid() and state = 'active'");
            if (!pid.empty())
                return std::stoi(pid);
            std::this_thread::sleep_for(10ms);
        }
        return 0;
    }
    static int ExitWithin(pid_t pid, std::chrono::milliseconds limit) {
        const auto end = std::chrono::steady_clock::now() + limit;
        int status = 0;
        while (std::chrono::steady_clock::now() < end) {
            if (waitpid(pid, &status, WNOHANG) == pid)
                return WIFEXITED(status) ? WEXITSTATUS(status) : 1000 + WTERMSIG(status);
            std::this_thread::sleep_for(10ms);
        }
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
        return -1;
    }
    static std::string ErrorLog(const std::string& bytes) {
        std::u16string text;
        for (size_t i = 2; i + 1 < bytes.size(); i += 2)
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        return ToUtf8(text);
    }

    static inline std::filesystem::path s_dir;
    static inline std::map<std::string, std::string> s_env;
    std::filesystem::path m_dir;
};

// The second Ctrl-C (or SIGTERM) cancels the statement in progress: the run ends at once,
// the statement is logged as cancelled, and the status says which signal.
TEST_F(OwnServerTest, ASecondInterruptCancelsTheStatement) {
    const struct {
        std::vector<int> signals;
        int status;
    } cases[] = {{{SIGINT, SIGINT}, 130}, {{SIGTERM}, 143}};
    for (const auto& c : cases) {
        WriteFile("scripts.txt", "a.sql\nb.sql\n");
        WriteFile("a.sql", "insert into t values (1);\ngo\nselect pg_sleep(120);\ngo\n"
                           "insert into t values (2);\n");
        WriteFile("b.sql", "insert into t values (3);\n");
        std::filesystem::remove(m_dir / "errors.log");
        const pid_t pid = Start();
        ASSERT_NE(WaitForStatement("pg_sleep(120)"), 0) << Read("err.txt");
        const auto start = std::chrono::steady_clock::now();
        for (const int signal : c.signals) {
            kill(pid, signal);
            std::this_thread::sleep_for(100ms);
        }
        EXPECT_EQ(ExitWithin(pid, 20s), c.status) << Read("err.txt");
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s);
        EXPECT_EQ(Read("out.txt"), "a.sql (stopped): 1 done, 1 errors\nNot run: b.sql\n"
                                   "Stopped by you: 1 done, 1 errors in 1 entries; 1 entries not "
                                   "run\nFailed statements were logged to " +
                                       (m_dir / "errors.log").string() + "\n");
        const std::string log = ErrorLog(Read("errors.log"));
        EXPECT_NE(log.find("select pg_sleep(120);\r\n/* Cancelled by the user: "),
                  std::string::npos)
            << log;
        EXPECT_EQ(Sql("select count(*) from pg_stat_activity where query like '%pg_sleep(120)%' "
                      "and pid <> pg_backend_pid() and state = 'active'"),
                  "0");
        Sql("delete from t");
    }
}

// A server that no longer answers (its processes stopped) can't even take the cancel: the
// second Ctrl-C still ends the run within seconds, logging the statement as cancelled.
TEST_F(OwnServerTest, ASecondInterruptEndsARunOnAFrozenServer) {
    WriteFile("scripts.txt", "a.sql\n");
    WriteFile("a.sql", "insert into t values (1);\ngo\nselect pg_sleep(120);\n");
    const pid_t pid = Start();
    const int backend = WaitForStatement("pg_sleep(120)");
    ASSERT_NE(backend, 0) << Read("err.txt");
    std::ifstream pidFile(DataDir() + "/postmaster.pid");
    int postmaster = 0;
    pidFile >> postmaster;
    ASSERT_GT(postmaster, 0);
    kill(postmaster, SIGSTOP);
    kill(backend, SIGSTOP);
    kill(pid, SIGINT);
    std::this_thread::sleep_for(100ms);
    const auto start = std::chrono::steady_clock::now();
    kill(pid, SIGINT);
    const int status = ExitWithin(pid, 20s);
    const auto took = std::chrono::steady_clock::now() - start;
    kill(backend, SIGCONT);
    kill(postmaster, SIGCONT);
    EXPECT_EQ(status, 130) << Read("err.txt");
    EXPECT_LT(took, 8s);
    EXPECT_EQ(Read("err.txt"), "odbcrun: the server did not answer the cancel within 3 seconds; "
                               "stopped without waiting for it\n");
    const std::string log = ErrorLog(Read("errors.log"));
    EXPECT_NE(log.find("select pg_sleep(120);\r\n/* Cancelled by the user: the server did not "
                       "answer the cancel */"),
              std::string::npos)
        << log;
}

// The server stopped at once in the middle of a run: the run ends at once with the
// connection lost, and every row it reported committed is in the table after a restart.
TEST_F(OwnServerTest, AServerStoppedAtOnceLosesNothingReportedCommitted) {
    std::string script;
    for (int i = 0; i < 400; ++i)
        script += "insert into t select " + std::to_string(i) + " from pg_sleep(0.01);\ngo\n";
    WriteFile("scripts.txt", "a.sql\nb.sql\n");
    WriteFile("a.sql", script);
    WriteFile("b.sql", "insert into t values (-1);\n");
    const pid_t pid = Start();
    for (int i = 0; i < 2000 && Sql("select count(*) from t") < "1"; ++i)
        std::this_thread::sleep_for(10ms);
    std::this_thread::sleep_for(300ms);
    ASSERT_EQ(PgCtl("stop -m immediate"), 0);
    const auto stopped = std::chrono::steady_clock::now();
    const int status = ExitWithin(pid, 30s);
    EXPECT_LT(std::chrono::steady_clock::now() - stopped, 10s);
    ASSERT_EQ(PgCtl("-l '" + DataDir() + "/../server.log' -o '-p " + s_env["PGPORT"] +
                    "' -w -t 60 start"),
              0);
    EXPECT_EQ(status, 2) << Read("err.txt");
    const std::string out = Read("out.txt");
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
