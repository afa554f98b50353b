#include "plusrun/cli/BatchMain.h"
#include "ProjectVersion.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <sys/wait.h>

using namespace plusrun;

using ::testing::AllOf;
using ::testing::EndsWith;
using ::testing::HasSubstr;
using ::testing::Not;
using ::testing::StartsWith;

namespace {

// Sets or unsets an environment variable for one test.
class ScopedEnv {
public:
    ScopedEnv(const char* name, const std::optional<std::string>& value) : m_name(name) {
        if (const char* old = std::getenv(name))
            m_old = old;
        if (value)
            setenv(name, value->c_str(), 1);
        else
            unsetenv(name);
    }
    ~ScopedEnv() {
        if (m_old)
            setenv(m_name, m_old->c_str(), 1);
        else
            unsetenv(m_name);
    }

private:
    const char* m_name;
    std::optional<std::string> m_old;
};

// A recovery folder "out" whose scripts are stand-in directives, and a client folder "bin"
// holding the stand-in as sqlplus.
class BatchMainTest : public ::testing::Test {
protected:
    void SetUp() override { m_strBin = InstallStandIn(m_folder); }

    int Batch(std::vector<std::string> args) {
        m_out.str("");
        m_err.str("");
        return PlusrunBatchMain(args, m_out, m_err);
    }
    // --batch with the database, the client folder and the scripts folder.
    int Run(std::vector<std::string> extra = {}) {
        std::vector<std::string> args{"--batch", "--database", "ORCL", "--client-dir", m_strBin};
        args.insert(args.end(), extra.begin(), extra.end());
        args.push_back(Out());
        return Batch(args);
    }
    std::string Out() const { return m_folder.Path() + "out"; }
    std::string Log() const { return m_folder.Read("out/plusrun.log"); }

    ScratchFolder m_folder;
    std::string m_strBin;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

TEST_F(BatchMainTest, RunsEveryScriptAndPrintsRowsProgressAndEndRows) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "print three\\tend\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\none\n"
                           "\ntwo\nCommon progress (2/3)\n"
                           "\nthree   end\nCommon progress (3/3)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts\n");
    EXPECT_EQ(m_err.str(), "");
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("] one\n["));
    EXPECT_THAT(log, HasSubstr("] two\n["));
    EXPECT_THAT(log, HasSubstr("] three\tend["));
    EXPECT_THAT(log, EndsWith("] Completed: 3 scripts ran\n"));
}

TEST_F(BatchMainTest, SampleFolderRunsEndToEnd) {
    std::filesystem::copy(PLUSRUN_EXAMPLE_FOLDER, Out());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\nCreating tables\nTables created.\n"
                           "\nLoading dept\n2 rows loaded into dept.\nCommon progress (2/3)\n"
                           "\nLoading emp\n2 rows loaded into emp.\nCommon progress (3/3)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts\n");
}

TEST_F(BatchMainTest, OsAuthenticationByDefaultDatabaseAuthenticationWithUser) {
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 1: sys@ORCL as sysdba\n"));

    const ScopedEnv password("PLUSRUN_TEST_PASSWORD", "tiger");
    EXPECT_EQ(Run({"--user", "scott", "--password-env", "PLUSRUN_TEST_PASSWORD"}), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 1: scott@ORCL\n"));
}

TEST_F(BatchMainTest, Plus80IsPreferred) {
    std::filesystem::create_symlink(StandInPath(), m_strBin + "/plus80");
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 0: " + m_strBin + "/plus80\narg 1: system@ORCL\n"));
}

TEST_F(BatchMainTest, ConnectionTestRunsInOurFolderTheRunInTheClientFolder) {
    WriteCommitAllFolder(m_folder, "out", {"cwd\nexit\n", "cwd\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("cwd: " + std::filesystem::current_path().string() +
                                       "\n\ncwd: " + m_strBin + "\n"));
}

TEST_F(BatchMainTest, FolderWithoutSeparatorOrRelativeIsFound) {
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n", "args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 2: @" + Out() + "/s2.sql\n"));

    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    const int status = Batch({"--batch", "--database", "ORCL", "--client-dir", m_strBin, "out"});
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 0);
    // The second script runs in the client folder, so its path must be a full one.
    EXPECT_THAT(m_out.str(), HasSubstr("arg 2: @" + Out() + "/s2.sql\n"));
    EXPECT_THAT(m_out.str(), HasSubstr("Log-file saved to : " + Out() + "/plusrun.log\n"));
}

TEST_F(BatchMainTest, RecognisedErrorInTheRunStopsBeforeTheNextScript) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT ORA-01031: insufficient privileges\nexit\n",
                          "PROMPT three\nexit\n", "PROMPT four\nexit\n"});
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(m_out.str(), EndsWith("\nORA-01031: insufficient privileges\n"
                                      "Common progress (2/4)\n"
                                      "------\n"
                                      "Log-file saved to : " +
                                      Out() +
                                      "/plusrun.log\n"
                                      "1 of 4 scripts, stopped by ORA-01031 in s2.sql\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

TEST_F(BatchMainTest, FailedConnectionTestPrintsItsMessage) {
    WriteCommitAllFolder(
        m_folder, "out",
        {"PROMPT ERROR:\nPROMPT ORA-12154: TNS:could not resolve\nexit\n", "PROMPT two\nexit\n"});
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(),
              "ERROR:\nORA-12154: TNS:could not resolve the connect identifier specified\n");
    EXPECT_EQ(m_out.str(), "\nERROR:\nORA-12154: TNS:could not resolve\n");
    EXPECT_THAT(Log(), Not(HasSubstr("two")));
}

TEST_F(BatchMainTest, ClientThatCantStartFailsTheConnectionTest) {
    std::filesystem::remove(m_strBin + "/sqlplus");
    m_folder.Write("bin/sqlplus", "not a program");
    WriteCommitAllFolder(m_folder, "out", {"exit\n"});
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "ERROR:\nSQL*Plus could not be started\n" + m_strBin +
                               "/sqlplus: Permission denied\n");
    EXPECT_THAT(Log(), HasSubstr("] SQL*Plus could not be started: " + m_strBin +
                                 "/sqlplus: Permission denied\n"));
}

TEST_F(BatchMainTest, NothingToRun) {
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "Can't create log files and temp bases \n Exiting application !\n");

    m_folder.Write("out/COMMIT_ALL.bat", "rem nothing\r\n");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "No scripts to execute: " + m_folder.Path() +
                               "out/COMMIT_ALL.bat calls no batch file: scripts are taken from "
                               "the batch files it calls (lines \"call NAME.bat %1 ...\")\n");
    EXPECT_EQ(Log(), "");
}

TEST_F(BatchMainTest, CalledBatchFileThatCantBeOpenedRunsNothing) {
    WriteCommitAllFolder(m_folder, "out", {"PROMPT one\nexit\n"});
    m_folder.Write("out/COMMIT_ALL.bat",
                   "call part1.bat %1 %2 %3 %4\r\ncall part2.bat %1 %2 %3 %4\r\n");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "plusrun: the batch file " + Out() +
                               "/part2.bat named by COMMIT_ALL.bat could not be read (does not "
                               "exist): its scripts would not run\n");
    EXPECT_EQ(m_out.str(), "");
}

TEST_F(BatchMainTest, ClientIsFoundAsTheWizardFindsIt) {
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n"});
    const std::vector<std::string> args{"--batch", "--database", "ORCL", Out()};
    {
        const ScopedEnv home("ORACLE_HOME", m_folder.Path().substr(0, m_folder.Path().size() - 1));
        EXPECT_EQ(Batch(args), 0);
        EXPECT_THAT(m_out.str(), HasSubstr("arg 0: " + m_strBin + "/sqlplus\n"));
    }
    {
        const ScopedEnv home("ORACLE_HOME", m_folder.Path() + "elsewhere");
        EXPECT_EQ(Batch(args), 2);
        EXPECT_EQ(m_err.str(), "Sqlplus don't found, please reinstall Oracle\n");
    }
    if (!std::filesystem::exists("/etc/oratab")) {
        const ScopedEnv home("ORACLE_HOME", std::nullopt);
        EXPECT_EQ(Batch(args), 2);
        EXPECT_EQ(m_err.str(), "Sqlplus don't found, please reinstall Oracle\n");
    }
}

TEST_F(BatchMainTest, PasswordComesOnlyFromTheEnvironment) {
    WriteCommitAllFolder(m_folder, "out", {"exit\n"});
    const ScopedEnv unset("PLUSRUN_TEST_PASSWORD", std::nullopt);
    EXPECT_EQ(Run({"--user", "scott", "--password-env", "PLUSRUN_TEST_PASSWORD"}), 2);
    EXPECT_EQ(
        m_err.str(),
        "plusrun: the environment variable PLUSRUN_TEST_PASSWORD (--password-env) is not set\n");
    EXPECT_FALSE(std::filesystem::exists(Out() + "/plusrun.log"));
}

TEST_F(BatchMainTest, CtrlCLetsTheScriptInProgressEnd) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n",
                          "interrupt-parent\nsleep 100\nPROMPT two ends\nexit\n",
                          "PROMPT three\nexit\n"});
    EXPECT_EQ(Run(), 130);
    EXPECT_THAT(m_out.str(), EndsWith("\ntwo ends\nCommon progress (2/3)\n------\n"
                                      "Log-file saved to : " +
                                      Out() + "/plusrun.log\n2 of 3 scripts, stopped by Ctrl-C\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

TEST_F(BatchMainTest, LogThatCantBeWrittenIsReported) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    WriteCommitAllFolder(m_folder, "out", {"PROMPT one\nexit\n"});
    std::filesystem::create_symlink("/dev/full", Out() + "/plusrun.log");
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(m_err.str(),
              "plusrun: the session log " + Out() + "/plusrun.log could not be written in full\n");
}

TEST_F(BatchMainTest, HelpAndVersion) {
    EXPECT_EQ(Batch({"--help"}), 0);
    EXPECT_THAT(m_out.str(), StartsWith("usage: plusrun --batch --database NAME"));
    EXPECT_EQ(Batch({"--batch", "--database", "x", "--help"}), 0);
    EXPECT_THAT(m_out.str(), StartsWith("usage: "));
    EXPECT_EQ(Batch({"--version"}), 0);
    EXPECT_EQ(m_out.str(), "plusrun Version " PROJECT_VERSION_TEXT "\n");
}

struct BadArguments {
    std::vector<std::string> args;
    const char* message;
};

TEST_F(BatchMainTest, WrongArgumentsSayWhatIsWrong) {
    const BadArguments cases[] = {
        {{"--batch", "out"}, "plusrun: --database is missing"},
        {{"--batch", "--database", "x"}, "plusrun: the scripts folder is missing"},
        {{"--batch", "--database"}, "plusrun: --database needs a value"},
        {{"--batch", "--database", "x", "--database", "y", "out"},
         "plusrun: --database is given twice"},
        {{"--batch", "--database", "x", "a", "b"}, "plusrun: one scripts folder only (a, b)"},
        {{"--batch", "--database", "x", "--user", "u", "out"},
         "plusrun: --user needs --password-env"},
        {{"--batch", "--database", "x", "--password-env", "V", "out"},
         "plusrun: --password-env goes with --user"},
        {{"--batch", "--database", "x", "--password", "secret", "out"},
         "plusrun: the password is never an argument; name the environment variable that holds "
         "it with --password-env"},
        {{"--batch", "--database", "x", "--password=secret", "out"},
         "plusrun: the password is never an argument; name the environment variable that holds "
         "it with --password-env"},
        {{"--batch", "--database", "x", "--bogus", "out"}, "plusrun: unknown option --bogus"},
        {{"--batch", "--database=x", "--bogus=secret", "out"}, "plusrun: unknown option --bogus"},
        {{"--batch", "--database", "x", "-v", "out"}, "plusrun: unknown option -v"},
        {{"--batch", "--database", "x", "--resume=yes", "out"}, "plusrun: --resume takes no value"},
        {{"--batch", "--database", "x", "--from", "a.sql", "--resume", "out"},
         "plusrun: --from and --resume exclude each other"},
        {{"--database", "x", "out"}, "plusrun: the batch mode starts with --batch"},
    };
    for (const BadArguments& c : cases) {
        EXPECT_EQ(Batch(c.args), 2) << c.message;
        EXPECT_EQ(m_err.str(), std::string(c.message) + "\nTry 'plusrun --help'.\n");
        EXPECT_EQ(m_out.str(), "");
    }
    // After "--" a folder may start with a dash.
    m_folder.Write("-dash/COMMIT_ALL.bat", "call part1.bat %1\r\n");
    m_folder.Write("-dash/part1.bat", "x %4 @s1.sql\r\n");
    m_folder.Write("-dash/s1.sql", "PROMPT dash\nexit\n");
    const auto before = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Path());
    const int status =
        Batch({"--batch", "--database", "x", "--client-dir", m_strBin, "--", "-dash"});
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 0);
    EXPECT_THAT(m_out.str(), StartsWith("\ndash\n"));
}

TEST_F(BatchMainTest, WindowsWrittenFolderRunsEveryScriptInOrder) {
    // As the recovery product writes it on Windows: upper-case names, '\' in paths, CR LF,
    // trailing blanks, a called batch file in a subfolder.
    m_folder.Write("out/COMMIT_ALL.BAT", "@echo off\r\n"
                                         "call TABLES.BAT %1 %2 %3 %4\r\n"
                                         "call Data\\Part2.Bat %1 %2 %3 %4 \r\n");
    m_folder.Write("out/Tables.bat", "sqlplus %1/%2@%3 %4 @TABLES.SQL\r\n");
    m_folder.Write("out/DATA/PART2.BAT", "sqlplus %1/%2@%3 %4 @data\\DATA_DEPT.sql\r\n"
                                         "sqlplus %1/%2@%3 %4 @Data\\data_emp.SQL  \r\n");
    m_folder.Write("out/tables.sql", "PROMPT tables\r\nexit\r\n");
    m_folder.Write("out/DATA/data_dept.sql", "PROMPT dept\r\nexit\r\n");
    m_folder.Write("out/DATA/Data_Emp.sql", "PROMPT emp\r\nexit\r\n");
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\ntables\n"
                           "\ndept\nCommon progress (2/3)\n"
                           "\nemp\nCommon progress (3/3)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts\n");
    EXPECT_EQ(m_err.str(), "");
}

struct ExitCase {
    const char* what;
    std::vector<std::string> scripts;
    int status;
    const char* summary;
};

TEST_F(BatchMainTest, ExitStatusSaysHowTheRunWent) {
    const ExitCase cases[] = {
        {"clean", {"PROMPT one\nexit\n", "PROMPT two\nexit\n"}, 0, "2 scripts"},
        {"recognised error",
         {"PROMPT one\nexit\n", "PROMPT ORA-01031: insufficient privileges\nexit\n",
          "PROMPT three\nexit\n"},
         1,
         "1 of 3 scripts, stopped by ORA-01031 in s2.sql"},
        {"error lines",
         {"PROMPT ORA-00942: table or view does not exist\nexit\n",
          "PROMPT two\nPROMPT SP2-0734: unknown command\nPROMPT PLS-00201: x\nexit\n"},
         3,
         "2 scripts, 1 error line in s1.sql, 2 error lines in s2.sql"},
        {"ended by a signal",
         {"PROMPT one\nexit\n", "kill-self 9\n", "PROMPT three\nexit\n"},
         1,
         "1 of 3 scripts, stopped by a signal in s2.sql"},
        // NUL bytes before an error hide it no longer.
        {"NUL before an error",
         {"PROMPT one\nexit\n", "print p\\0ORA-01017: x\\n\nexit\n"},
         1,
         "1 of 2 scripts, stopped by ORA-01017 in s2.sql"},
    };
    for (const ExitCase& c : cases) {
        std::filesystem::remove_all(Out());
        WriteCommitAllFolder(m_folder, "out", c.scripts);
        EXPECT_EQ(Run(), c.status) << c.what;
        EXPECT_THAT(m_out.str(), EndsWith(std::string("\n") + c.summary + "\n")) << c.what;
    }
}

TEST_F(BatchMainTest, ScriptThatCantBeOpenedStopsTheRun) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    std::filesystem::remove(Out() + "/s2.sql");
    EXPECT_EQ(Run(), 1);
    const std::string note =
        "Stopped: SQL*Plus could not open the script " + Out() + "/s2.sql (SP2-0310)";
    EXPECT_THAT(m_out.str(), HasSubstr("\nSP2-0310: unable to open file \"" + Out() +
                                       "/s2.sql\"\n" + note + "\nCommon progress (2/3)\n"));
    EXPECT_THAT(m_out.str(), EndsWith("1 of 3 scripts, stopped by SP2-0310 in s2.sql\n"));
    EXPECT_THAT(Log(), HasSubstr("] " + note + "\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

TEST_F(BatchMainTest, PasswordIsInNoArgumentNoLogNoOutput) {
    WriteCommitAllFolder(m_folder, "out", {"password\nPROMPT one\nexit\n", "PROMPT two\nexit\n"});
    const ScopedEnv password("PLUSRUN_TEST_PASSWORD", "ti9er secret");
    const ScopedEnv expected("PLUSRUN_STANDIN_PASSWORD", "ti9er secret");
    const ScopedEnv argv("PLUSRUN_STANDIN_ARGV_FILE", m_folder.Path() + "argv.txt");
    const std::vector<std::string> logon{"--user", "scott", "--password-env",
                                         "PLUSRUN_TEST_PASSWORD"};
    // The stand-in prints the password it read from its input: the one place it shows.
    EXPECT_EQ(Run(logon), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("password: ti9er secret\n"));
    EXPECT_EQ(m_folder.Read("argv.txt"), m_strBin + "/sqlplus\nscott@ORCL\n@" + Out() +
                                             "/s1.sql\n" + m_strBin + "/sqlplus\nscott@ORCL\n@" +
                                             Out() + "/s2.sql\n");

    // Without that script line, nothing shows it.
    std::filesystem::remove(m_folder.Path() + "argv.txt");
    WriteCommitAllFolder(m_folder, "out", {"PROMPT one\nexit\n", "PROMPT two\nexit\n"});
    EXPECT_EQ(Run(logon), 0);
    for (const std::string& text : {m_out.str(), m_err.str(), Log(), m_folder.Read("argv.txt")})
        EXPECT_THAT(text, Not(HasSubstr("ti9er"))) << text;

    // A wrong password is refused as SQL*Plus refuses it.
    const ScopedEnv wrong("PLUSRUN_TEST_PASSWORD", "wrong");
    EXPECT_EQ(Run(logon), 2);
    EXPECT_EQ(m_err.str(), "ERROR:\nORA-01017: Invalid username/password; logon denied\n");
}

// A reader that stops reading (`| head`) must not cut the run off mid-script: plusrun
// finishes the script in progress, writes all of it to the log and stops before the next.
TEST_F(BatchMainTest, ClosedOutputFinishesTheScriptAndTheLog) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "flood-stdout 2000000\nPROMPT last of two\nexit\n",
                          "PROMPT three\nexit\n"});
    const std::string script = m_folder.Write(
        "head.sh", "'" + std::string(PLUSRUN_PROGRAM) + "' --batch --database ORCL --client-dir '" +
                       m_strBin + "' '" + Out() + "' 2>'" + m_folder.Path() +
                       "err.txt' | head -3 >/dev/null\nexit ${PIPESTATUS[0]}\n");
    const int status = std::system(("bash '" + script + "'").c_str());
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr(std::string(63, 'x') + "\nlast of two\n"));
    // The second script's entry is whole; the log's last entry says where the run stopped.
    const std::size_t stop = log.rfind("] Stopped by the user after s2.sql: 1 script not run\n"
                                       "Not run: s3.sql\n");
    ASSERT_NE(stop, std::string::npos);
    const std::string upToStop = log.substr(0, log.rfind('[', stop));
    EXPECT_EQ(upToStop.size() - upToStop.rfind("] ") - 2,
              2000000 + std::string("last of two\n").size());
    EXPECT_THAT(log.substr(0, stop), Not(HasSubstr("three")));
    EXPECT_EQ(m_folder.Read("err.txt"), "plusrun: the output was closed; the run stopped after "
                                        "the script in progress, whose output is in " +
                                            Out() + "/plusrun.log\n");
}

TEST_F(BatchMainTest, FromStartsAtTheNamedScript) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    m_folder.Write("out/plusrun.log", "earlier run\n");
    // Named as a batch file written on Windows would name it.
    EXPECT_EQ(Run({"--from", "S2.SQL"}), 0);
    EXPECT_EQ(m_out.str(), "Skipped: s1.sql\n"
                           "\ntwo\n"
                           "\nthree\nCommon progress (2/2)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n2 scripts\n");
    const std::string log = Log();
    // The earlier log is kept; the first script never ran again.
    EXPECT_THAT(log, StartsWith("earlier run\n["));
    EXPECT_THAT(log, Not(HasSubstr("one")));
    EXPECT_THAT(log, EndsWith("] Completed: 2 scripts ran\n"));
}

TEST_F(BatchMainTest, FromAScriptNotInTheList) {
    WriteCommitAllFolder(m_folder, "out", {"exit\n", "exit\n"});
    EXPECT_EQ(Run({"--from", "s9.sql"}), 2);
    EXPECT_EQ(m_err.str(), "plusrun: s9.sql is not among the scripts COMMIT_ALL.bat names\n");
    EXPECT_EQ(m_out.str(), "");
}

TEST_F(BatchMainTest, ResumeAfterAStopByError) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n",
                          "PROMPT two\nprint ORA-01031: insufficient privileges\\n\nexit\n",
                          "PROMPT three\nexit\n", "PROMPT four\nexit\n"});
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(Log(), EndsWith("] Stopped by ORA-01031 in s2.sql: 2 scripts not run\n"
                                "Not run: s3.sql\nNot run: s4.sql\n"));

    // The privilege granted, the load goes on at the script that stopped it.
    m_folder.Write("out/s2.sql", "PROMPT two again\nexit\n");
    EXPECT_EQ(Run({"--resume"}), 0);
    EXPECT_EQ(m_out.str(), "Skipped: s1.sql\n"
                           "\ntwo again\n"
                           "\nthree\nCommon progress (2/3)\n"
                           "\nfour\nCommon progress (3/3)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts\n");
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("] one\n"));
    EXPECT_THAT(log, EndsWith("] Completed: 3 scripts ran\n"));

    // Nothing is left to resume.
    EXPECT_EQ(Run({"--resume"}), 2);
    EXPECT_EQ(m_err.str(), "plusrun: " + Out() + "/plusrun.log records no stopped run to resume\n");
}

TEST_F(BatchMainTest, ResumeAfterCtrlCStartsAtTheFirstScriptNotRun) {
    WriteCommitAllFolder(
        m_folder, "out",
        {"PROMPT one\nexit\n", "PROMPT two\ninterrupt-parent\nexit\n", "PROMPT three\nexit\n"});
    EXPECT_EQ(Run(), 130);
    EXPECT_THAT(Log(), EndsWith("] Stopped by the user after s2.sql: 1 script not run\n"
                                "Not run: s3.sql\n"));
    EXPECT_EQ(Run({"--resume"}), 0);
    EXPECT_THAT(m_out.str(), StartsWith("Skipped: s1.sql\nSkipped: s2.sql\n\nthree\n"));
}

TEST_F(BatchMainTest, FromAndResumeExcludeEachOther) {
    WriteCommitAllFolder(m_folder, "out", {"exit\n"});
    EXPECT_EQ(Run({"--from", "s1.sql", "--resume"}), 2);
    EXPECT_THAT(m_err.str(), StartsWith("plusrun: --from and --resume exclude each other\n"));
}

} // namespace
