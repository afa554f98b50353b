#include "plusrun/cli/BatchMain.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/SpawnedProcess.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <filesystem>
#include <functional>
#include <sstream>
#include <sys/stat.h>
#include <thread>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;
using namespace std::chrono_literals;

namespace {

// The batch mode under faults: what is no file, a client that never ends or leaves a
// process holding its output, and the user stopping it for good. Signals go to the real
// program, started as a child process.
class BatchFaultTest : public ::testing::Test {
protected:
    void SetUp() override { m_strBin = InstallStandIn(m_folder); }

    int Run() {
        std::ostringstream out, err;
        const int status = PlusrunBatchMain(
            {"--batch", "--database", "ORCL", "--client-dir", m_strBin, Out()}, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }
    std::string Out() const { return m_folder.Path() + "out"; }
    std::string Log() const { return m_folder.Read("out/plusrun.log"); }

    // Starts the program on the folder.
    bool Start(SpawnedProcess& run) {
        return run.Start(PLUSRUN_PROGRAM,
                         {"--batch", "--database", "ORCL", "--client-dir", m_strBin, Out()});
    }
    // Runs the batch mode here on the folder with more options.
    int RunWith(std::vector<std::string> extra) {
        std::vector<std::string> args{"--batch", "--client-dir", m_strBin};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(Out());
        std::ostringstream out, err;
        const int status = PlusrunBatchMain(args, out, err);
        m_out = out.str();
        m_err = err.str();
        return status;
    }
    // Waits for a condition up to 20 seconds.
    static bool WaitUntil(const std::function<bool()>& condition) {
        const auto deadline = std::chrono::steady_clock::now() + 20s;
        while (!condition()) {
            if (std::chrono::steady_clock::now() > deadline)
                return false;
            std::this_thread::sleep_for(10ms);
        }
        return true;
    }
    // What the stand-in recorded as it ran scripts ("record"): the script's name below the
    // folder and its process id, in order.
    std::vector<std::pair<std::string, pid_t>> Records() const {
        std::istringstream lines(m_folder.Read("records"));
        std::vector<std::pair<std::string, pid_t>> records;
        std::string script;
        pid_t pid;
        while (lines >> script >> pid)
            records.emplace_back(std::filesystem::path(script).filename().string(), pid);
        return records;
    }
    std::vector<std::string> RecordedNames() const {
        std::vector<std::string> names;
        for (const auto& record : Records())
            names.push_back(record.first);
        return names;
    }
    // Running, not a zombie that nobody has reaped yet.
    static bool Alive(pid_t pid) {
        const std::string stat = ScratchFolder::ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t paren = stat.rfind(')');
        return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
    }
    // Waits until the process has ended (a kill takes effect when the system gets to it);
    // false when it still runs after 20 seconds.
    static bool Ends(pid_t pid) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(20);
        while (Alive(pid)) {
            if (std::chrono::steady_clock::now() >= deadline)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return true;
    }
    // Waits until a child of the process has text in its arguments; false after 20 seconds.
    static bool WaitForChild(pid_t pid, const std::string& text) {
        const std::string children =
            "/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) + "/children";
        for (int i = 0; i < 2000; ++i) {
            std::istringstream list(ScratchFolder::ReadFile(children));
            pid_t child;
            while (list >> child) {
                if (ScratchFolder::ReadFile("/proc/" + std::to_string(child) + "/cmdline")
                        .find(text) != std::string::npos)
                    return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
    // The number after "label: " in text.
    static pid_t PidAfter(const std::string& text, const std::string& label) {
        const std::size_t at = text.find(label + ": ");
        return at == std::string::npos ? -1 : std::stoi(text.substr(at + label.size() + 2));
    }

    ScratchFolder m_folder;
    std::string m_strBin;
    std::string m_out;
    std::string m_err;
};

// A client that never ends: the first Ctrl-C waits for the script in progress, a second one
// (or SIGTERM) kills it with what it started, keeps its output in the log and says so.
TEST_F(BatchFaultTest, TheUserStopsAClientThatNeverEnds) {
    const struct {
        std::vector<int> signals;
        int status;
    } cases[] = {{{SIGINT, SIGINT}, 130}, {{SIGTERM}, 143}};
    for (const auto& c : cases) {
        const std::string asleep = m_folder.File("asleep");
        std::filesystem::remove(asleep);
        WriteCommitAllFolder(
            m_folder, "out",
            {"PROMPT one\nexit\n",
             "pid\nspawn-sleeper 600000\nPROMPT started\nrecord " + asleep + "\nsleep 600000\n",
             "PROMPT three\nexit\n"});
        SpawnedProcess run;
        ASSERT_TRUE(Start(run)) << run.Error();
        ASSERT_TRUE(WaitForChild(run.Pid(), "s2.sql"));
        // The client has said all it says before it sleeps.
        ASSERT_TRUE(WaitUntil([&] { return std::filesystem::exists(asleep); }));
        for (const int signal : c.signals) {
            run.Signal(signal);
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_EQ(run.Wait(10s), ProcessEnd::Exit(c.status)) << run.Err();
        const std::string log = Log();
        EXPECT_THAT(log, HasSubstr("started\n"));
        EXPECT_THAT(log, HasSubstr("s2.sql was killed by the user"));
        EXPECT_THAT(log, Not(HasSubstr("three")));
        EXPECT_TRUE(Ends(PidAfter(log, "pid")));
        EXPECT_TRUE(Ends(PidAfter(log, "sleeper")));
    }
}

// A process the client started that keeps its output open holds the run for 2 seconds at
// most after the client ended; then it is killed, the log says so, and the run goes on.
TEST_F(BatchFaultTest, AProcessHoldingTheOutputIsKilledAfterTheClientEnds) {
    WriteCommitAllFolder(
        m_folder, "out",
        {"PROMPT one\nexit\n", "spawn-sleeper 600000\nPROMPT two\nexit\n", "PROMPT three\nexit\n"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), 0) << m_err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("SQL*Plus ended after running " + Out() +
                               "/s2.sql, but a process it started still held its output 2 "
                               "seconds later; that process group was killed"));
    EXPECT_THAT(log, HasSubstr("three\n"));
    EXPECT_TRUE(Ends(PidAfter(log, "sleeper")));
}

// A client killed by a signal stops the run; the script it ran is not counted as done.
TEST_F(BatchFaultTest, AKilledClientStopsTheRun) {
    WriteCommitAllFolder(
        m_folder, "out",
        {"PROMPT one\nexit\n", "PROMPT two\nkill-self 9\n", "PROMPT three\nexit\n"});
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(m_out, HasSubstr("1 of 3 scripts, stopped by a signal in s2.sql"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

struct KillCase {
    const char* name;
    int signal;
    ProcessEnd end;
    // What the killed load's log ends with.
    const char* logEnd;
};

// A load killed in the middle of a script, by kill -9 or by a closed terminal (SIGHUP),
// leaves no SQL*Plus loading on behind it; --resume takes it up at that very script, by its
// place in the list (a.sql is named twice), and only in the database it ran into.
TEST_F(BatchFaultTest, AKilledLoadIsTakenUpAtTheScriptThatRan) {
    const KillCase cases[] = {
        // No end line: the start line of the script that ran is the last word.
        {"kill -9", SIGKILL, ProcessEnd::Signal(SIGKILL), "] Script 3 of 4 starts: a.sql\n"},
        {"SIGHUP", SIGHUP, ProcessEnd::Exit(129),
         "] Stopped by the user in a.sql: 1 script not run\nNot run: c.sql\n"},
    };
    for (const KillCase& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove_all(Out());
        std::filesystem::remove(m_folder.File("records"));
        std::filesystem::remove(m_folder.File("go"));
        const std::string record = "record " + m_folder.File("records") + "\n";
        const std::string line = "sqlplus %1/%2@%3 %4 @";
        m_folder.Write("out/COMMIT_ALL.bat", "call part1.bat %1 %2 %3 %4\r\n");
        m_folder.Write("out/part1.bat", line + "a.sql\r\n" + line + "b.sql\r\n" + line +
                                            "a.sql\r\n" + line + "c.sql\r\n");
        m_folder.Write("out/a.sql", record + "exit\n");
        m_folder.Write("out/b.sql", record + "wait-file " + m_folder.File("go") + "\nexit\n");
        m_folder.Write("out/c.sql", record + "exit\n");

        SpawnedProcess run;
        ASSERT_TRUE(Start(run)) << run.Error();
        ASSERT_TRUE(WaitUntil([&] { return Records().size() == 2; })) << Log();
        // a.sql's second run never ends.
        m_folder.Write("out/a.sql", record + "sleep 600000\n");
        m_folder.Write("go", "");
        ASSERT_TRUE(WaitUntil([&] { return Records().size() == 3; })) << Log();
        const pid_t client = Records().back().second;
        ASSERT_TRUE(run.Signal(c.signal));
        EXPECT_EQ(run.Wait(20s), c.end) << run.Err();
        EXPECT_TRUE(WaitUntil([&] { return !Alive(client); })) << "SQL*Plus lives on";
        EXPECT_THAT(Log(), EndsWith(c.logEnd));
        if (c.signal == SIGHUP) {
            EXPECT_THAT(Log(), HasSubstr("] Stopped on SIGHUP (the terminal was closed): SQL*Plus "
                                         "and every process it started were killed\n"));
        }

        // Another database, or another user: the scripts before a.sql never ran there.
        EXPECT_EQ(RunWith({"--database", "TEST", "--resume"}), 2);
        EXPECT_EQ(m_err, "plusrun: " + Out() +
                             "/plusrun.log can't be resumed: the load it records ran into "
                             "database ORCL, OS authentication, this one into database TEST, OS "
                             "authentication; --from SCRIPT starts at a script you name\n");
        EXPECT_EQ(RunWith({"--database", "ORCL", "--user", "scott", "--password-env", "PATH",
                           "--resume"}),
                  2);
        EXPECT_THAT(m_err, HasSubstr("this one into database ORCL, user scott;"));
        EXPECT_EQ(Records().size(), 3u);

        m_folder.Write("out/a.sql", record + "exit\n");
        EXPECT_EQ(RunWith({"--database", "ORCL", "--resume"}), 0) << m_err;
        EXPECT_THAT(m_out, StartsWith("Skipped: a.sql\nSkipped: b.sql\na.sql stopped part-way; "
                                      "what it committed is kept; it runs again from its "
                                      "start\n"));
        EXPECT_THAT(RecordedNames(), ElementsAre("a.sql", "b.sql", "a.sql", "a.sql", "c.sql"));
        EXPECT_THAT(Log(), EndsWith("] Completed: 2 scripts ran\n"));
    }
}

// A script, batch file or master batch file that is a FIFO or a device is refused at once
// with its reason: opening a FIFO blocks for ever, /dev/zero never ends.
TEST_F(BatchFaultTest, WhatIsNoFileIsRefusedAtOnce) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    std::filesystem::remove(Out() + "/s2.sql");
    ASSERT_EQ(mkfifo((Out() + "/s2.sql").c_str(), 0600), 0);
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(m_out, HasSubstr("Stopped: the script " + Out() +
                                 "/s2.sql is a FIFO (named pipe), not a regular file\n"));
    EXPECT_THAT(m_out, HasSubstr("1 of 3 scripts, stopped by a script that is no regular file "
                                 "in s2.sql"));

    std::filesystem::remove(Out() + "/part1.bat");
    std::filesystem::create_symlink("/dev/zero", Out() + "/part1.bat");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err, "plusrun: the batch file " + Out() +
                         "/part1.bat named by COMMIT_ALL.bat could not be read (is a device, not "
                         "a regular file): its scripts would not run\n");

    // The session log too, also when --resume would read it.
    std::filesystem::remove(Out() + "/part1.bat");
    WriteCommitAllFolder(m_folder, "out", {"PROMPT one\nexit\n"});
    std::filesystem::remove(Out() + "/plusrun.log");
    ASSERT_EQ(mkfifo((Out() + "/plusrun.log").c_str(), 0600), 0);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err, "plusrun: the session log " + Out() +
                         "/plusrun.log is a FIFO (named pipe), not a regular file\n");
    EXPECT_EQ(RunWith({"--database", "ORCL", "--resume"}), 2);
    EXPECT_EQ(m_err, "plusrun: the session log " + Out() +
                         "/plusrun.log is a FIFO (named pipe), not a regular file\n");
    std::filesystem::remove(Out() + "/plusrun.log");
    std::filesystem::create_symlink("/dev/null", Out() + "/plusrun.log");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err, "plusrun: the session log " + Out() +
                         "/plusrun.log is a device, not a regular file\n");
    EXPECT_EQ(m_out, "");

    std::filesystem::remove(Out() + "/COMMIT_ALL.bat");
    ASSERT_EQ(mkfifo((Out() + "/COMMIT_ALL.bat").c_str(), 0600), 0);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err, "plusrun: " + Out() +
                         "/COMMIT_ALL.bat is a FIFO (named pipe), not a "
                         "regular file\n");
}

} // namespace
