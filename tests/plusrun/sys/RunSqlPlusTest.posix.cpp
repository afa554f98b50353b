#include "tests/plusrun/sys/RunSqlPlusFixture.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <unistd.h>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::HasSubstr;

bool ProcessIsGone(int pid) {
    return kill(pid, 0) == -1 && errno == ESRCH;
}

namespace {

// Puts a pipe that nobody serves in place of one of our own standard files while it lives:
// a child that inherited it would wait on it, or block writing to it, for ever.
class UnservedStandardFile {
public:
    explicit UnservedStandardFile(int fd) : m_fd(fd), m_saved(dup(fd)) {
        EXPECT_EQ(pipe(m_pipe), 0);
        dup2(fd == STDIN_FILENO ? m_pipe[0] : m_pipe[1], fd);
    }
    ~UnservedStandardFile() {
        dup2(m_saved, m_fd);
        close(m_saved);
        close(m_pipe[0]);
        close(m_pipe[1]);
    }

private:
    int m_fd;
    int m_saved;
    int m_pipe[2];
};

TEST_F(RunSqlPlusTest, ChildWaitingForInputEnds) {
    const UnservedStandardFile input(STDIN_FILENO);
    // No "exit": the stand-in, like SQL*Plus, then reads its input until it ends.
    EXPECT_EQ(RunScript("read-stdin\nPROMPT input ended\n"), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "input ended\n");
}

TEST_F(RunSqlPlusTest, ChildFloodingStandardErrorIsNeverBlocked) {
    int result;
    {
        const UnservedStandardFile error(STDERR_FILENO);
        result = RunScript("flood-stderr 8000000\nPROMPT done\nexit\n");
    }
    EXPECT_EQ(result, RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "done\n");
}
TEST_F(RunSqlPlusTest, ChildEndedByASignalStopsTheRunNamingIt) {
    const std::string script = m_folder.Write("script.sql", "PROMPT half done\nkill-self 9\n");
    EXPECT_EQ(Run({StandInPath(), "x@db", "@" + script}, "", "y\n"), RUN_CLIENT_SIGNALLED);
    EXPECT_TRUE(m_bStopRun);
    const std::string note =
        "Stopped: SQL*Plus was ended by signal 9 (Killed) while running " + script;
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "half done", note));
    EXPECT_EQ(m_runner.LastRun().m_strFailure, note);
    EXPECT_THAT(m_folder.Read("plusrun.log"), HasSubstr("] " + note + "\n"));
}
// A sqlplus that is a wrapper script running the client as a child of its own: killing the
// wrapper alone would leave the client executing statements.
TEST_F(RunSqlPlusTest, RecognisedErrorKillsWhatTheClientStarted) {
    const std::string wrapper = m_folder.Write("bin/sqlplus", "#!/bin/sh\n\"" + StandInPath() +
                                                                  "\" \"$@\"\necho wrapper done\n");
    std::filesystem::permissions(wrapper, std::filesystem::perms::owner_exec,
                                 std::filesystem::perm_options::add);
    const std::string script = m_folder.Write(
        "s.sql", "pid\nprint ORA-01031: insufficient privileges\\n\nsleep 30000\nexit\n");
    EXPECT_EQ(Run({wrapper, "x@db", "@" + script}, "", "y\n"), RUN_ORA_01031);
    const std::string transcript = LoggedTranscript();
    const int pid = std::stoi(transcript.substr(transcript.find("pid: ") + 5));
    ASSERT_NE(pid, getpid());
    // Killed, not left sleeping: gone, or a zombie nobody has reaped yet.
    std::string state;
    for (int i = 0; i < 200; ++i) {
        std::ifstream stat("/proc/" + std::to_string(pid) + "/stat");
        std::string line;
        if (!std::getline(stat, line)) {
            state = "gone";
            break;
        }
        state = line.substr(line.rfind(')') + 2, 1);
        if (state == "Z")
            break;
        usleep(10000);
    }
    EXPECT_THAT(state, ::testing::AnyOf("gone", "Z"));
}

// The session log above all: a child holding it open could write into it.
TEST_F(RunSqlPlusTest, ChildInheritsNoHandleButItsStandardOnes) {
    EXPECT_EQ(RunScript("fds\nexit\n"), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "fd 3: " + m_folder.Path() + "script.sql\n");
}

} // namespace
