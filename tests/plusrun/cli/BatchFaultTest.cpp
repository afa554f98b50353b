#include "plusrun/cli/BatchMain.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <chrono>
#include <csignal>
#include <fcntl.h>
#include <filesystem>
#include <spawn.h>
#include <sstream>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

extern char** environ;

using ::testing::HasSubstr;
using ::testing::Not;
using namespace std::chrono_literals;

namespace {

// The batch mode under faults: what is no file, a client that never ends or leaves a
// process holding its output, and the user stopping it for good. Signals go to the real
// program, started as a child process.
class BatchFaultTest : public ::testing::Test {
protected:
    void SetUp() override { m_strBin = InstallStandIn(m_folder); }

    void WriteScripts(const std::vector<std::string>& scripts) {
        std::string called;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const std::string name = "s" + std::to_string(i + 1) + ".sql";
            m_folder.Write("out/" + name, scripts[i]);
            called += "sqlplus %1/%2@%3 %4 @" + name + "\r\n";
        }
        m_folder.Write("out/COMMIT_ALL.bat", "call part1.bat %1 %2 %3 %4\r\n");
        m_folder.Write("out/part1.bat", called);
    }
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

    // Starts the program on the folder, its output in out.txt.
    pid_t Start() {
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        const std::string output = m_folder.Path() + "out.txt";
        posix_spawn_file_actions_addopen(&actions, 1, output.c_str(), O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        const std::vector<std::string> args{PLUSRUN_PROGRAM, "--batch", "--database", "ORCL",
                                            "--client-dir",  m_strBin,  Out()};
        std::vector<char*> argv;
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        pid_t pid = -1;
        posix_spawn(&pid, PLUSRUN_PROGRAM, &actions, nullptr, argv.data(), environ);
        posix_spawn_file_actions_destroy(&actions);
        return pid;
    }
    // The exit status, or -1 when the program has not ended within `limit`.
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
    // Running, not a zombie that nobody has reaped yet.
    static bool Alive(pid_t pid) {
        const std::string stat = ScratchFolder::ReadFile("/proc/" + std::to_string(pid) + "/stat");
        const std::size_t paren = stat.rfind(')');
        return paren != std::string::npos && paren + 2 < stat.size() && stat[paren + 2] != 'Z';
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
        WriteScripts({"PROMPT one\nexit\n",
                      "pid\nspawn-sleeper 600000\nPROMPT started\n"
                      "sleep 600000\n",
                      "PROMPT three\nexit\n"});
        std::filesystem::remove(m_folder.Path() + "out.txt");
        const pid_t pid = Start();
        ASSERT_TRUE(WaitForChild(pid, "s2.sql"));
        std::this_thread::sleep_for(300ms);
        for (const int signal : c.signals) {
            kill(pid, signal);
            std::this_thread::sleep_for(200ms);
        }
        EXPECT_EQ(ExitWithin(pid, 10s), c.status);
        const std::string log = Log();
        EXPECT_THAT(log, HasSubstr("started\n"));
        EXPECT_THAT(log, HasSubstr("s2.sql was killed by the user"));
        EXPECT_THAT(log, Not(HasSubstr("three")));
        std::this_thread::sleep_for(100ms);
        EXPECT_FALSE(Alive(PidAfter(log, "pid")));
        EXPECT_FALSE(Alive(PidAfter(log, "sleeper")));
    }
}

// A process the client started that keeps its output open holds the run for 2 seconds at
// most after the client ended; then it is killed, the log says so, and the run goes on.
TEST_F(BatchFaultTest, AProcessHoldingTheOutputIsKilledAfterTheClientEnds) {
    WriteScripts(
        {"PROMPT one\nexit\n", "spawn-sleeper 600000\nPROMPT two\nexit\n", "PROMPT three\nexit\n"});
    const auto start = std::chrono::steady_clock::now();
    EXPECT_EQ(Run(), 0) << m_err;
    EXPECT_LT(std::chrono::steady_clock::now() - start, 20s);
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("SQL*Plus ended after running " + Out() +
                               "/s2.sql, but a process it started still held its output 2 "
                               "seconds later; that process group was killed"));
    EXPECT_THAT(log, HasSubstr("three\n"));
    EXPECT_FALSE(Alive(PidAfter(log, "sleeper")));
}

// A client killed by a signal stops the run; the script it ran is not counted as done.
TEST_F(BatchFaultTest, AKilledClientStopsTheRun) {
    WriteScripts({"PROMPT one\nexit\n", "PROMPT two\nkill-self 9\n", "PROMPT three\nexit\n"});
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(m_out, HasSubstr("1 of 3 scripts, stopped by a signal in s2.sql"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

// A script, batch file or master batch file that is a FIFO or a device is refused at once
// with its reason: opening a FIFO blocks for ever, /dev/zero never ends.
TEST_F(BatchFaultTest, WhatIsNoFileIsRefusedAtOnce) {
    WriteScripts({"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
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

    std::filesystem::remove(Out() + "/COMMIT_ALL.bat");
    ASSERT_EQ(mkfifo((Out() + "/COMMIT_ALL.bat").c_str(), 0600), 0);
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err, "plusrun: " + Out() +
                         "/COMMIT_ALL.bat is a FIFO (named pipe), not a "
                         "regular file\n");
}

} // namespace
