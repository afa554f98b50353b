#include "plusrun/cli/BatchMain.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>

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

    // Writes COMMIT_ALL.bat calling one batch file that names the scripts, in order.
    void WriteScripts(const std::vector<std::string>& scripts) {
        std::string called;
        for (std::size_t i = 0; i < scripts.size(); ++i) {
            const std::string name = "s" + std::to_string(i + 1) + ".sql";
            m_folder.Write("out/" + name, scripts[i]);
            called += "sqlplus %1/%2@%3 %4 @" + name + "\r\n";
        }
        m_folder.Write("out/COMMIT_ALL.bat", "@echo off\r\ncall part1.bat %1 %2 %3 %4\r\n");
        m_folder.Write("out/part1.bat", called);
    }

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
    WriteScripts({"PROMPT one\nexit\n", "PROMPT two\nexit\n", "print three\\tend\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\none\n"
                           "\ntwo\nCommon progress (2/3)\n"
                           "\nthree   end\nCommon progress (3/3)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n");
    EXPECT_EQ(m_err.str(), "");
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("] one\n["));
    EXPECT_THAT(log, HasSubstr("] two\n["));
    EXPECT_THAT(log, EndsWith("] three\tend"));
}

TEST_F(BatchMainTest, SampleFolderRunsEndToEnd) {
    const auto sample = std::filesystem::path(EXAMPLES_DIR) / "plusrun";
    std::filesystem::copy(sample, Out());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\nCreating tables\nTables created.\n"
                           "\nLoading dept\n2 rows loaded into dept.\nCommon progress (2/3)\n"
                           "\nLoading emp\n2 rows loaded into emp.\nCommon progress (3/3)\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n");
}

TEST_F(BatchMainTest, OsAuthenticationByDefaultDatabaseAuthenticationWithUser) {
    WriteScripts({"args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 1: sys/qoz@ORCL as sysdba\n"));

    const ScopedEnv password("PLUSRUN_TEST_PASSWORD", "tiger");
    EXPECT_EQ(Run({"--user", "scott", "--password-env", "PLUSRUN_TEST_PASSWORD"}), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 1: scott/tiger@ORCL\n"));
}

TEST_F(BatchMainTest, Plus80IsPreferred) {
    std::filesystem::create_symlink(StandInPath(), m_strBin + "/plus80");
    WriteScripts({"args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(),
                HasSubstr("arg 0: " + m_strBin + "/plus80\narg 1: system/vintner@ORCL\n"));
}

TEST_F(BatchMainTest, ConnectionTestRunsInOurFolderTheRunInTheClientFolder) {
    WriteScripts({"cwd\nexit\n", "cwd\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("cwd: " + std::filesystem::current_path().string() +
                                       "\n\ncwd: " + m_strBin + "\n"));
}

TEST_F(BatchMainTest, FolderWithoutSeparatorOrRelativeIsFound) {
    WriteScripts({"args\nexit\n", "args\nexit\n"});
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
    WriteScripts({"PROMPT one\nexit\n", "PROMPT ORA-01031: insufficient privileges\nexit\n",
                  "PROMPT three\nexit\n", "PROMPT four\nexit\n"});
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(m_out.str(), EndsWith("\nORA-01031: insufficient privileges\n"
                                      "Common progress (2/4)\n"
                                      "------\n"
                                      "Log-file saved to : " +
                                      Out() + "/plusrun.log\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

TEST_F(BatchMainTest, FailedConnectionTestPrintsItsMessage) {
    WriteScripts(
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
    WriteScripts({"exit\n"});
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
    EXPECT_EQ(m_err.str(), "No scripts to execute\n");
    EXPECT_EQ(Log(), "");
}

TEST_F(BatchMainTest, ClientIsFoundAsTheWizardFindsIt) {
    WriteScripts({"args\nexit\n"});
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
    WriteScripts({"exit\n"});
    const ScopedEnv unset("PLUSRUN_TEST_PASSWORD", std::nullopt);
    EXPECT_EQ(Run({"--user", "scott", "--password-env", "PLUSRUN_TEST_PASSWORD"}), 2);
    EXPECT_EQ(
        m_err.str(),
        "plusrun: the environment variable PLUSRUN_TEST_PASSWORD (--password-env) is not set\n");
    EXPECT_FALSE(std::filesystem::exists(Out() + "/plusrun.log"));
}

TEST_F(BatchMainTest, CtrlCLetsTheScriptInProgressEnd) {
    WriteScripts({"PROMPT one\nexit\n", "interrupt-parent\nsleep 100\nPROMPT two ends\nexit\n",
                  "PROMPT three\nexit\n"});
    EXPECT_EQ(Run(), 130);
    EXPECT_THAT(m_out.str(), EndsWith("\ntwo ends\nCommon progress (2/3)\n------\n"
                                      "Log-file saved to : " +
                                      Out() + "/plusrun.log\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

TEST_F(BatchMainTest, LogThatCantBeWrittenIsReported) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    WriteScripts({"PROMPT one\nexit\n"});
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
    EXPECT_EQ(m_out.str(), "plusrun Version 1.0\n");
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
        {{"--batch", "--database", "x", "--bogus", "out"}, "plusrun: unknown option --bogus"},
    };
    for (const BadArguments& c : cases) {
        EXPECT_EQ(Batch(c.args), 2) << c.message;
        EXPECT_THAT(m_err.str(), AllOf(StartsWith(std::string(c.message) + "\n\nusage: "),
                                       Not(HasSubstr("secret"))));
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

} // namespace
