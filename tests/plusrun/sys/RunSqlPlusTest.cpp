#include "plusrun/sys/RunSqlPlus.h"

#include "plusrun/core/CommandLine.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/PlatformClient.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/RecordingView.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <regex>
#include <unistd.h>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

const std::string kStamp = R"(\[[0-9:]{8}-[0-9]{2,3}\] )";

class RunSqlPlusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_log.Open(m_folder.Path() + "plusrun.log")); }

    // Runs the stand-in on a script of directives, logged on as x@db with the password y.
    int RunScript(const std::string& script, const std::string& strWorkingDir = "") {
        const std::string path = m_folder.Write("script.sql", script);
        return Run({StandInPath(), "x@db", "@" + path}, strWorkingDir, "y\n");
    }
    int Run(std::vector<std::string> args, const std::string& strWorkingDir = "",
            const std::string& input = "") {
        const std::string script = args.size() > 2 ? args[2].substr(1) : "";
        return m_runner.RunSqlPlus(SqlPlusCommand{std::move(args), input, script}, strWorkingDir);
    }
    // The log without its one time stamp.
    std::string LoggedTranscript() {
        const std::string log = m_folder.Read("plusrun.log");
        std::smatch match;
        EXPECT_TRUE(std::regex_search(log, match, std::regex("^" + kStamp))) << log;
        return log.substr(match.length());
    }

    ScratchFolder m_folder;
    SessionLog m_log;
    RecordingView m_view;
    std::atomic<bool> m_bStopRun{false};
    SqlPlusRunner m_runner{RunHost{&m_log, m_view, m_bStopRun}};
};

TEST_F(RunSqlPlusTest, OutputGoesToTheLogAndTheRows) {
    EXPECT_EQ(RunScript("print \\nSQL*Plus: Release 10.2\\r\\n\\r\\n\n"
                        "PROMPT Table created.\n"
                        "exit 5\n"),
              RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "\nSQL*Plus: Release 10.2\r\n\r\nTable created.\n");
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "SQL*Plus: Release 10.2", "Table created."));
    EXPECT_FALSE(m_bStopRun);
    EXPECT_EQ(m_runner.LastRun().m_strFailure, "");
}

TEST_F(RunSqlPlusTest, NoOutputLogsTheStampAlone) {
    EXPECT_EQ(Run({StandInPath(), "+exit 3", "@unused"}), RUN_OK);
    EXPECT_THAT(m_folder.Read("plusrun.log"), MatchesRegex(kStamp));
    EXPECT_THAT(m_view.m_rows, IsEmpty());
}

TEST_F(RunSqlPlusTest, RecognisedTextKillsTheChildAndStopsTheRun) {
    EXPECT_EQ(RunScript("pid\n"
                        "print ORA-01017: invalid username/password; logon denied\\n\n"
                        "sleep 30000\n"
                        "PROMPT after the error\n"),
              RUN_ORA_01017);
    EXPECT_TRUE(m_bStopRun);
    const std::string transcript = LoggedTranscript();
    EXPECT_THAT(transcript, HasSubstr("ORA-01017: invalid username"));
    EXPECT_THAT(transcript, Not(HasSubstr("after the error")));
    // The child is gone, not only left behind.
    const int pid = std::stoi(transcript.substr(transcript.find("pid: ") + 5));
    EXPECT_EQ(kill(pid, 0), -1);
    EXPECT_EQ(errno, ESRCH);
}

TEST_F(RunSqlPlusTest, TextSplitAcrossWritesIsFound) {
    EXPECT_EQ(RunScript("print \\nORA-12\nsleep 200\nprint 154: TNS:could not resolve\\n\nexit\n"),
              RUN_ORA_12154);
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "ORA-12154: TNS:could not resolve"));
}

TEST_F(RunSqlPlusTest, UsageTextMeansBadParameters) {
    EXPECT_EQ(Run({StandInPath(), "-bad"}), RUN_BAD_PARAMETERS);
}

TEST_F(RunSqlPlusTest, NulBytesHideNothing) {
    EXPECT_EQ(RunScript("print p\\0ORA-01017: x\\n\nexit\n"), RUN_ORA_01017);
    EXPECT_EQ(LoggedTranscript(), std::string("p\0ORA-01017: x\n", 15));
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "pORA-01017: x"));
    EXPECT_TRUE(m_bStopRun);
}

// Blanks and quotes in the client folder, the logon and the script path stay inside their
// own arguments; the password is none of them.
TEST_F(RunSqlPlusTest, ArgumentsArriveWhole) {
    const ScratchFolder client("ora client \"");
    const std::string bin = InstallStandIn(client);
    const std::string script = m_folder.Write("my scripts/s \"1\".sql", "args\npassword\nexit\n");
    const SqlPlusCommand command =
        BuildSqlPlusCommand(PlatformClientNames(), CLIENT_SQLPLUS, false, bin, "scott", "ti ger",
                            "orcl @evil.sql", script);
    EXPECT_EQ(m_runner.RunSqlPlus(command, ""), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "arg 0: " + bin +
                                      "/sqlplus\n"
                                      "arg 1: scott@orcl @evil.sql\n"
                                      "arg 2: @" +
                                      script + "\npassword: ti ger\n");
}

TEST_F(RunSqlPlusTest, WorkingFolderIsTheChildsOnly) {
    const std::string bin = InstallStandIn(m_folder);
    const auto before = std::filesystem::current_path();
    EXPECT_EQ(RunScript("cwd\nexit\n", bin), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "cwd: " + bin + "\n");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

TEST_F(RunSqlPlusTest, RelativeProgramCountsFromOurFolder) {
    InstallStandIn(m_folder);
    const std::string script = m_folder.Write("s.sql", "cwd\nexit\n");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    const int result = Run({"bin/sqlplus", "@" + script}, "bin");
    std::filesystem::current_path(before);
    EXPECT_EQ(result, RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "cwd: " + m_folder.Path() + "bin\n");
}

TEST_F(RunSqlPlusTest, ArgumentsLongerThan4096BytesAreAllowed) {
    const std::string text(10000, 't');
    EXPECT_EQ(Run({StandInPath(), "+print " + text, "+exit"}), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), text);
}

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

struct StartFailureCase {
    const char* what;
    std::vector<std::string> args;
    std::string workingDir;
    std::string input;
    std::string failure;
};

TEST_F(RunSqlPlusTest, ChildThatCantStartIsAFailureOfItsOwn) {
    const std::string missing = m_folder.Path() + "bin/sqlplus";
    const std::string notExecutable = m_folder.Write("plain/sqlplus", "not a program");
    const StartFailureCase cases[] = {
        {"missing program", {missing, "@s.sql"}, "", "", missing + ": No such file or directory"},
        {"not executable",
         {notExecutable, "@s.sql"},
         "",
         "",
         notExecutable + ": Permission denied"},
        {"missing folder",
         {StandInPath(), "@s.sql"},
         m_folder.Path() + "nowhere",
         "",
         StandInPath() + ": no folder " + m_folder.Path() + "nowhere to start it in"},
        {"NUL byte",
         {StandInPath(), std::string("@s\0.sql", 7)},
         "",
         "",
         StandInPath() + ": an argument holds a NUL byte"},
        {"password with a line end",
         {StandInPath(), "u@db", "@s.sql"},
         "",
         "se\ncret\n",
         StandInPath() + ": the password holds a line end or a NUL byte"},
        {"password with a NUL",
         {StandInPath(), "u@db", "@s.sql"},
         "",
         std::string("se\0cret\n", 8),
         StandInPath() + ": the password holds a line end or a NUL byte"},
        {"password too long",
         {StandInPath(), "u@db", "@s.sql"},
         "",
         std::string(5000, 's') + "\n",
         StandInPath() + ": the password is longer than 4095 bytes"},
        {"no program", {}, "", "", "(no program): nothing to start"},
    };
    for (const StartFailureCase& c : cases) {
        m_bStopRun = false;
        m_view.m_rows.clear();
        EXPECT_EQ(Run(c.args, c.workingDir, c.input), RUN_START_FAILED) << c.what;
        EXPECT_EQ(m_runner.LastRun().m_strFailure, c.failure) << c.what;
        EXPECT_TRUE(m_bStopRun) << c.what;
        EXPECT_THAT(m_view.m_rows, ElementsAre("", "SQL*Plus could not be started: " + c.failure))
            << c.what;
    }
    const std::string log = m_folder.Read("plusrun.log");
    EXPECT_THAT(log, HasSubstr("] SQL*Plus could not be started: " + missing +
                               ": No such file or directory\n"));
    EXPECT_THAT(log, Not(HasSubstr("cret")));
    // A later run that starts forgets the failure.
    EXPECT_EQ(RunScript("exit\n"), RUN_OK);
    EXPECT_EQ(m_runner.LastRun().m_strFailure, "");
}

TEST_F(RunSqlPlusTest, ScriptNotOpenedStopsTheRunNamingIt) {
    const std::string missing = m_folder.Path() + "missing.sql";
    EXPECT_EQ(Run({StandInPath(), "x@db", "@" + missing}, "", "y\n"), RUN_SCRIPT_NOT_OPENED);
    EXPECT_TRUE(m_bStopRun);
    const std::string note =
        "Stopped: SQL*Plus could not open the script " + missing + " (SP2-0310)";
    EXPECT_EQ(m_runner.LastRun().m_strFailure, note);
    EXPECT_THAT(m_view.m_rows,
                ElementsAre("", "SP2-0310: unable to open file \"" + missing + "\"", note));
    EXPECT_THAT(m_folder.Read("plusrun.log"), HasSubstr("] " + note + "\n"));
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

TEST_F(RunSqlPlusTest, ErrorLinesAreCountedWithoutStopping) {
    EXPECT_EQ(RunScript("PROMPT ORA-00942: table or view does not exist\nPROMPT ok\n"
                        "PROMPT SP2-0734: unknown command\nexit\n"),
              RUN_OK);
    EXPECT_EQ(m_runner.LastRun().m_nErrorLines, 2);
    EXPECT_FALSE(m_bStopRun);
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

// Counts rows instead of keeping them.
class CountingView : public RunView {
public:
    void AddRow(std::string_view text) override {
        ++m_nRows;
        m_strLast = text;
    }
    void SetProgressRange(int) override {}
    void ShowProgress(bool) override {}
    void StepProgress() override {}
    void SetProgressText(const std::string&) override {}
    void ScrollToEnd() override {}

    long m_nRows = 0;
    std::string m_strLast;
};

TEST_F(RunSqlPlusTest, HugeOutputLosesNothing) {
    const long bytes = 200L << 20;
    CountingView view;
    RunReport report;
    const std::string script = m_folder.Write("flood.sql", "flood-stdout " + std::to_string(bytes) +
                                                               "\nPROMPT last line\nexit\n");
    EXPECT_EQ(RunSqlPlus(RunHost{&m_log, view, m_bStopRun},
                         SqlPlusCommand{{StandInPath(), "@" + script}, "", script}, "", report),
              RUN_OK);
    m_log.Close();
    const auto logSize = std::filesystem::file_size(m_folder.Path() + "plusrun.log");
    const std::string stamp = m_folder.Read("plusrun.log").substr(0, 20);
    const auto stampSize = stamp.find("] ") + 2;
    EXPECT_EQ(logSize, stampSize + bytes + std::string("last line\n").size());
    EXPECT_EQ(view.m_nRows, 1 + bytes / 64 + 1);
    EXPECT_EQ(view.m_strLast, "last line");
}

} // namespace
