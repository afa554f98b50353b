#include "tests/plusrun/sys/RunSqlPlusFixture.h"

#include "plusrun/core/RunView.h"
#include "plusrun/sys/PlatformClient.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::HasSubstr;
using ::testing::IsEmpty;
using ::testing::Not;

namespace {

#ifdef _WIN32
// Windows holds no quote in a name, and starts programs by their whole file name.
const char* const kClientFolder = "ora client";
const char* const kScriptName = "my scripts/s 1.sql";
const char* const kExe = ".exe";
#else
// Here the quotes are part of the names, to show that no quoting splits or changes an argument.
const char* const kClientFolder = "ora client \"";
const char* const kScriptName = "my scripts/s \"1\".sql";
const char* const kExe = "";
#endif

// The child's exit status of 5 does not change the result. The log keeps the raw CR LF line ends,
// while the rows carry the text without them.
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

// With no output, the log holds only the stamp and the view gets no rows.
TEST_F(RunSqlPlusTest, NoOutputLogsTheStampAlone) {
    EXPECT_EQ(Run({StandInPath(), "+exit 3", "@unused"}), RUN_OK);
    EXPECT_TRUE(std::regex_match(m_folder.Read("plusrun.log"), std::regex(kStamp)));
    EXPECT_THAT(m_view.m_rows, IsEmpty());
}

// The child is still sleeping when the ORA text is seen, so the later PROMPT proves the child was
// ended rather than waited for.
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
    EXPECT_TRUE(ProcessIsGone(std::stoi(transcript.substr(transcript.find("pid: ") + 5))));
}

// "ORA-12" and "154..." arrive in separate writes 200 ms apart, so matching must work across read
// boundaries; the row shows them joined.
TEST_F(RunSqlPlusTest, TextSplitAcrossWritesIsFound) {
    EXPECT_EQ(RunScript("print \\nORA-12\nsleep 200\nprint 154: TNS:could not resolve\\n\nexit\n"),
              RUN_ORA_12154);
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "ORA-12154: TNS:could not resolve"));
}

TEST_F(RunSqlPlusTest, UsageTextMeansBadParameters) {
    EXPECT_EQ(Run({StandInPath(), "-bad"}), RUN_BAD_PARAMETERS);
}

// The log keeps all 15 bytes, including the NUL, and the row drops it. The text after the NUL is
// still recognised.
TEST_F(RunSqlPlusTest, NulBytesHideNothing) {
    EXPECT_EQ(RunScript("print p\\0ORA-01017: x\\n\nexit\n"), RUN_ORA_01017);
    EXPECT_EQ(LoggedTranscript(), std::string("p\0ORA-01017: x\n", 15));
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "pORA-01017: x"));
    EXPECT_TRUE(m_bStopRun);
}

// Blanks and quotes in the client folder, the logon and the script path stay inside their
// own arguments; the password is none of them.
TEST_F(RunSqlPlusTest, ArgumentsArriveWhole) {
    // "orcl @evil.sql" stays inside the logon argument instead of becoming an extra script
    // argument.
    const ScratchFolder client(kClientFolder);
    const std::string bin = InstallStandIn(client);
    const std::string script = m_folder.Write(kScriptName, "args\npassword\nexit\n");
    const SqlPlusCommand command =
        BuildSqlPlusCommand(PlatformClientNames(), CLIENT_SQLPLUS, false, bin, "scott", "ti ger",
                            "orcl @evil.sql", script);
    EXPECT_EQ(m_runner.RunSqlPlus(command, ""), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "arg 0: " + bin + PlatformClientNames().m_strSqlPlus +
                                      "\n"
                                      "arg 1: scott@orcl @evil.sql\n"
                                      "arg 2: @" +
                                      script + "\npassword: ti ger\n");
}

// Only the child starts in bin; this process's current folder is unchanged afterwards.
TEST_F(RunSqlPlusTest, WorkingFolderIsTheChildsOnly) {
    const std::string bin = InstallStandIn(m_folder);
    const auto before = std::filesystem::current_path();
    EXPECT_EQ(RunScript("cwd\nexit\n", bin), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "cwd: " + bin + "\n");
    EXPECT_EQ(std::filesystem::current_path(), before);
}

// The relative program "bin/sqlplus" is found from our folder, not from the child's working folder
// "bin", or it would point at bin/bin.
TEST_F(RunSqlPlusTest, RelativeProgramCountsFromOurFolder) {
    InstallStandIn(m_folder);
    const std::string script = m_folder.Write("s.sql", "cwd\nexit\n");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    const int result = Run({std::string("bin/sqlplus") + kExe, "@" + script}, "bin");
    std::filesystem::current_path(before);
    EXPECT_EQ(result, RUN_OK);
    EXPECT_EQ(LoggedTranscript(), "cwd: " + m_folder.Path() + "bin\n");
}

TEST_F(RunSqlPlusTest, ArgumentsLongerThan4096BytesAreAllowed) {
    const std::string text(10000, 't');
    EXPECT_EQ(Run({StandInPath(), "+print " + text, "+exit"}), RUN_OK);
    EXPECT_EQ(LoggedTranscript(), text);
}
struct StartFailureCase {
    const char* what;
    std::vector<std::string> args;
    std::string workingDir;
    std::string input;
    std::string failure;
};

// Each case gives RUN_START_FAILED, sets the stop flag and adds an empty row plus the message. The
// flag and rows are reset before each case so every case is checked on its own.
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
    // The rejected password must never reach the log.
    EXPECT_THAT(log, Not(HasSubstr("cret")));
    // A later run that starts forgets the failure.
    EXPECT_EQ(RunScript("exit\n"), RUN_OK);
    EXPECT_EQ(m_runner.LastRun().m_strFailure, "");
}

// The client's SP2-0310 line is shown first, then a note naming the script, which is also returned
// as the failure and logged.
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
// ORA-00942 and SP2-0734 lines count as 2 error lines but neither is a recognised stopping text.
TEST_F(RunSqlPlusTest, ErrorLinesAreCountedWithoutStopping) {
    EXPECT_EQ(RunScript("PROMPT ORA-00942: table or view does not exist\nPROMPT ok\n"
                        "PROMPT SP2-0734: unknown command\nexit\n"),
              RUN_OK);
    EXPECT_EQ(m_runner.LastRun().m_nErrorLines, 2);
    EXPECT_FALSE(m_bStopRun);
}
// Counts rows instead of keeping them.
class CountingView : public RunView {
public:
    // Keeps only a count and the last row, so 200 MiB of output does not have to be held as rows.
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
    // 200 << 20 is 209,715,200 bytes.
    const long bytes = 200L << 20;
    CountingView view;
    RunReport report;
    const std::string script = m_folder.Write("flood.sql", "flood-stdout " + std::to_string(bytes) +
                                                               "\nPROMPT last line\nexit\n");
    // Calls the free RunSqlPlus directly so that the counting view can stand in for the fixture's
    // view.
    EXPECT_EQ(RunSqlPlus(RunHost{&m_log, view, m_bStopRun},
                         SqlPlusCommand{{StandInPath(), "@" + script}, "", script}, "", report),
              RUN_OK);
    m_log.Close();
    const auto logSize = std::filesystem::file_size(m_folder.Path() + "plusrun.log");
    const std::string stamp = m_folder.Read("plusrun.log").substr(0, 20);
    const auto stampSize = stamp.find("] ") + 2;
    // The log must hold exactly one stamp, every flood byte and the 10 bytes of "last line\n":
    // nothing is dropped or added.
    EXPECT_EQ(logSize, stampSize + bytes + std::string("last line\n").size());
    // The expectation is one leading row, one row for each 64 bytes of flood, and one row for the
    // last line.
    EXPECT_EQ(view.m_nRows, 1 + bytes / 64 + 1);
    EXPECT_EQ(view.m_strLast, "last line");
}

} // namespace
