#include "plusrun/cli/BatchMain.h"
#include "ProjectVersion.h"

#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <optional>
#include <regex>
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
    // Records any earlier value before changing the variable, so the destructor can put it back.
    // Only the name pointer is kept, so the name must outlive the object; every use here passes a
    // string literal.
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
    // Empty when the variable was unset at construction, which keeps "unset" apart from "set to
    // the empty string".
    std::optional<std::string> m_old;
};

// A recovery folder "out" whose scripts are stand-in directives, and a client folder "bin"
// holding the stand-in as sqlplus.
class BatchMainTest : public ::testing::Test {
protected:
    // Keeps the client folder's path. LogThatCantBeWrittenIsReported replaces it with a different
    // install before running.
    void SetUp() override { m_strBin = InstallStandIn(m_folder); }

    // What it printed is in m_out and m_err, the time the run took as "took T".
    int Batch(std::vector<std::string> args) {
        // Both streams are cleared on each call, so a test that calls Batch several times checks
        // only the latest call's text.
        m_out.str("");
        m_err.str("");
        // The second and third arguments receive what the program would print to stdout and
        // stderr.
        const int status = PlusrunBatchMain(args, m_out, m_err);
        // Makes the elapsed time comparable: for example "3 scripts; took 0.4 s" becomes "3
        // scripts; took T". Only standard output is rewritten; the error stream is left as
        // printed.
        m_out.str(std::regex_replace(m_out.str(), std::regex("took [0-9]+\\.[0-9] s"), "took T"));
        return status;
    }
    // --batch with the database, the client folder and the scripts folder.
    int Run(std::vector<std::string> extra = {}) {
        // The scripts folder is pushed last, after any extra options, so options always come
        // before the positional folder.
        std::vector<std::string> args{"--batch", "--database", "ORCL", "--client-dir", m_strBin};
        args.insert(args.end(), extra.begin(), extra.end());
        // Out() is the absolute scratch path plus "out", which the expected texts repeat verbatim.
        args.push_back(Out());
        return Batch(args);
    }
    std::string Out() const { return m_folder.Path() + "out"; }
    // Reads the session log that the program writes inside the scripts folder.
    std::string Log() const { return m_folder.Read("out/plusrun.log"); }

    ScratchFolder m_folder;
    std::string m_strBin;
    std::ostringstream m_out;
    std::ostringstream m_err;
};

// Each script's output follows a blank line, and the tab that "print" emits is expanded to spaces
// on stdout but kept as a tab in the log. Progress starts at 2/3: nothing is reported before the
// first script.
TEST_F(BatchMainTest, RunsEveryScriptAndPrintsRowsProgressAndEndRows) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "print three\\tend\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\none\n"
                           "\ntwo\n"
                           "\nthree   end\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts; took T\n");
    // Progress goes to the error stream, so stdout carries only script output and the closing
    // summary.
    EXPECT_EQ(m_err.str(), "Common progress (2/3)\nCommon progress (3/3)\n");
    const std::string log = Log();
    EXPECT_THAT(log, HasSubstr("] one\n["));
    EXPECT_THAT(log, HasSubstr("] two\n["));
    EXPECT_THAT(log, HasSubstr("] three\tend["));
    // The log's last entry is the completion line, with the count of scripts that ran.
    EXPECT_THAT(log, EndsWith("] Completed: 3 scripts ran\n"));
}

TEST_F(BatchMainTest, SampleFolderRunsEndToEnd) {
    std::filesystem::copy(PLUSRUN_EXAMPLE_FOLDER, Out());
    EXPECT_EQ(Run(), 0);
    EXPECT_EQ(m_out.str(), "\nCreating tables\nTables created.\n"
                           "\nLoading dept\n2 rows loaded into dept.\n"
                           "\nLoading emp\n2 rows loaded into emp.\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts; took T\n");
}

// With no --user, the "args" directive shows the logon as SYSDBA through the OS. With --user, the
// database user is given and the password is read from the named variable.
TEST_F(BatchMainTest, OsAuthenticationByDefaultDatabaseAuthenticationWithUser) {
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 1: sys@ORCL as sysdba\n"));

    // Stays set until the end of the test, so it covers only the second run.
    const ScopedEnv password("PLUSRUN_TEST_PASSWORD", "tiger");
    EXPECT_EQ(Run({"--user", "scott", "--password-env", "PLUSRUN_TEST_PASSWORD"}), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 1: scott@ORCL\n"));
}

// Once a plus80 sits beside sqlplus in the client folder it is started instead, and the logon it
// is given changes to system@ORCL with no "as sysdba".
TEST_F(BatchMainTest, Plus80IsPreferred) {
    std::filesystem::create_symlink(StandInPath(), m_strBin + "/plus80");
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 0: " + m_strBin + "/plus80\narg 1: system@ORCL\n"));
}

// A relative @file or SPOOL means the same in every script, the connection test's too.
TEST_F(BatchMainTest, EveryScriptRunsInTheClientFolder) {
    // Both scripts print the same working folder, the client folder, including the first one,
    // which doubles as the connection test.
    WriteCommitAllFolder(m_folder, "out", {"cwd\nexit\n", "cwd\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("cwd: " + m_strBin + "\n\ncwd: " + m_strBin + "\n"));
}

// The script path passed to the client must be absolute and free of "." and ".." however the
// folder was named. The first run gives it absolutely.
TEST_F(BatchMainTest, FolderWithoutSeparatorOrRelativeIsFoundAndMadePlain) {
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n", "args\nexit\n"});
    EXPECT_EQ(Run(), 0);
    EXPECT_THAT(m_out.str(), HasSubstr("arg 2: @" + Out() + "/s2.sql\n"));

    const auto before = std::filesystem::current_path();
    // The relative spelling "./bin/../out" resolves only from the scratch folder.
    std::filesystem::current_path(m_folder.Path());
    const int status =
        Batch({"--batch", "--database", "ORCL", "--client-dir", m_strBin, "./bin/../out"});
    // Restored before any check, so later tests start from the original working folder.
    std::filesystem::current_path(before);
    EXPECT_EQ(status, 0);
    // The second script runs in the client folder, so its path must be a full and plain one.
    EXPECT_THAT(m_out.str(), HasSubstr("arg 2: @" + Out() + "/s2.sql\n"));
    EXPECT_THAT(m_out.str(), HasSubstr("Log-file saved to : " + Out() + "/plusrun.log\n"));
}

// A recognised error in a script after the first stops the load with status 1. s2 counts as not
// completed, so the summary reads "1 of 4", and s3 never reaches the log.
TEST_F(BatchMainTest, RecognisedErrorInTheRunStopsBeforeTheNextScript) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT ORA-01031: insufficient privileges\nexit\n",
                          "PROMPT three\nexit\n", "PROMPT four\nexit\n"});
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(m_out.str(), EndsWith("\nORA-01031: insufficient privileges\n"
                                      "------\n"
                                      "Log-file saved to : " +
                                      Out() +
                                      "/plusrun.log\n"
                                      "1 of 4 scripts, stopped by ORA-01031 in s2.sql; took T\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

// A failed connection test says so plainly before the wizard's own text, with the summary,
// and the log ends with how the load ended.
TEST_F(BatchMainTest, FailedConnectionTestPrintsItsMessage) {
    // An error in the first script fails the connection test: status 2, and no other script runs.
    WriteCommitAllFolder(
        m_folder, "out",
        {"PROMPT ERROR:\nPROMPT ORA-12154: TNS:could not resolve\nexit\n", "PROMPT two\nexit\n"});
    EXPECT_EQ(Run(), 2);
    // The error stream names the code and gives a full message text ("...the connect identifier
    // specified"), while stdout shows only what the script printed.
    EXPECT_EQ(m_err.str(),
              "plusrun: the connection test failed: ORA-12154 in s1.sql; no other script ran\n"
              "ERROR:\nORA-12154: TNS:could not resolve the connect identifier specified\n");
    EXPECT_EQ(m_out.str(),
              "\nERROR:\nORA-12154: TNS:could not resolve\n------\nLog-file saved to : " + Out() +
                  "/plusrun.log\n0 of 2 scripts, stopped by ORA-12154 in "
                  "s1.sql; took T\n");
    EXPECT_THAT(Log(), Not(HasSubstr("two")));
    // The log records the stop and lists every script that was not run, one per line.
    EXPECT_THAT(Log(), EndsWith("] Stopped by ORA-12154 in s1.sql: 1 script not run\n"
                                "Not run: s2.sql\n"));
}

// A connection test whose output denies the logon stops the load, whether or not the text
// is one the wizard recognises; other errors of the first script keep their meaning.
TEST_F(BatchMainTest, ADeniedLogonStopsTheLoadOtherErrorsDoNot) {
    // Status 2 means the connection test stopped the load. Status 3 means the run went on and
    // finished with error lines, as ExitStatusSaysHowTheRunWent shows.
    const struct {
        const char* line;
        int status;
    } cases[] = {
        {"ORA-01005: null password given; logon denied", 2},
        {"ORA-28000: the account is locked", 2},
        {"ORA-12541: TNS:no listener", 2},
        {"ORA-00942: table or view does not exist", 3},
    };
    for (const auto& c : cases) {
        // Each case gets a fresh folder, with no log or scripts left over from the previous case.
        std::filesystem::remove_all(Out());
        WriteCommitAllFolder(
            m_folder, "out",
            {std::string("PROMPT ERROR:\nPROMPT ") + c.line + "\nexit\n", "PROMPT two\nexit\n"});
        EXPECT_EQ(Run(), c.status) << c.line;
        // For a denied logon the error names "a denied logon" instead of a code, then echoes the
        // script's lines.
        if (c.status == 2) {
            EXPECT_EQ(m_err.str(), std::string("plusrun: the connection test failed: a denied "
                                               "logon in s1.sql; no other script ran\nERROR:\n") +
                                       c.line + "\n");
            EXPECT_THAT(Log(), Not(HasSubstr("two")));
        } else {
            // ORA-00942 in the first script is an ordinary error, so the second script still runs.
            EXPECT_THAT(m_out.str(), HasSubstr("\ntwo\n"));
        }
    }
}

// A plain text file in place of the client cannot be executed. Starting it fails with "Permission
// denied", which is reported as a failed connection test.
TEST_F(BatchMainTest, ClientThatCantStartFailsTheConnectionTest) {
    std::filesystem::remove(m_strBin + "/sqlplus");
    m_folder.Write("bin/sqlplus", "not a program");
    WriteCommitAllFolder(m_folder, "out", {"exit\n"});
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "plusrun: the connection test failed: SQL*Plus not starting in "
                           "s1.sql; no other script ran\nERROR:\nSQL*Plus could not be started\n" +
                               m_strBin + "/sqlplus: Permission denied\n");
    EXPECT_THAT(Log(), HasSubstr("] SQL*Plus could not be started: " + m_strBin +
                                 "/sqlplus: Permission denied\n"));
}

// Walks through each way there is nothing to run: a missing folder, a file where the folder should
// be, a log path that is a folder, and a COMMIT_ALL.bat that calls nothing. Each one gives status
// 2.
TEST_F(BatchMainTest, NothingToRun) {
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "plusrun: no such folder: " + Out() + "\n");
    m_folder.Write("out", "a file");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "plusrun: not a folder: " + Out() + "\n");
    std::filesystem::remove(Out());
    std::filesystem::create_directory(Out());
    // A log that is no file is named with what it is, before anything runs.
    std::filesystem::create_directory(Out() + "/plusrun.log");
    // A minimal valid pair of batch files, so the run gets as far as checking the log path.
    m_folder.Write("out/COMMIT_ALL.bat", "call part1.bat %1 %2 %3 %4\r\n");
    m_folder.Write("out/part1.bat", "x %4 @s1.sql\r\n");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "plusrun: the session log " + Out() +
                               "/plusrun.log is a folder, not a regular file\n");
    // Clears the whole folder, so the next stage starts without the folder-shaped log.
    std::filesystem::remove_all(Out());

    m_folder.Write("out/COMMIT_ALL.bat", "rem nothing\r\n");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "No scripts to execute: " + m_folder.Path() +
                               "out/COMMIT_ALL.bat calls no batch file: scripts are taken from "
                               "the batch files it calls (lines \"call NAME.bat %1 ...\")\n");
    // Nothing is logged when there are no scripts.
    EXPECT_EQ(Log(), "");
}

// A second call names a batch file that does not exist. The run is refused before any script, so
// even s1 prints nothing, which means every called batch file is read before the first script
// starts.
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

// With no --client-dir, the client is searched for under ORACLE_HOME/bin and then the homes that
// /etc/oratab lists.
TEST_F(BatchMainTest, ClientIsFoundAsTheWizardFindsIt) {
    WriteCommitAllFolder(m_folder, "out", {"args\nexit\n"});
    const std::vector<std::string> args{"--batch", "--database", "ORCL", Out()};
    {
        const ScopedEnv home("ORACLE_HOME", m_folder.Path().substr(0, m_folder.Path().size() - 1));
        EXPECT_EQ(Batch(args), 0);
        EXPECT_THAT(m_out.str(), HasSubstr("arg 0: " + m_strBin + "/sqlplus\n"));
    }
    // Where it was looked for comes first, then the wizard's own text.
    {
        // A home with no bin folder: the message names the path it looked under, then the wizard's
        // own line.
        const ScopedEnv home("ORACLE_HOME", m_folder.Path() + "elsewhere");
        EXPECT_EQ(Batch(args), 2);
        EXPECT_EQ(m_err.str(), "plusrun: no sqlplus or plus80 found: looked in ORACLE_HOME (" +
                                   m_folder.Path() +
                                   "elsewhere)/bin and the Oracle homes of /etc/oratab; name the "
                                   "client folder with --client-dir\nSqlplus don't found, please "
                                   "reinstall Oracle\n");
    }
    // Checked only on machines without /etc/oratab, since a real home listed there could hold a
    // client.
    if (!std::filesystem::exists("/etc/oratab")) {
        const ScopedEnv home("ORACLE_HOME", std::nullopt);
        EXPECT_EQ(Batch(args), 2);
        EXPECT_EQ(m_err.str(), "plusrun: no sqlplus or plus80 found: looked in ORACLE_HOME (not "
                               "set) and the Oracle homes of /etc/oratab; name the client folder "
                               "with --client-dir\nSqlplus don't found, please reinstall Oracle\n");
    }
    // --client-dir names a folder with no client in it (the scripts folder). No search elsewhere
    // follows.
    EXPECT_EQ(Batch({"--batch", "--database", "ORCL", "--client-dir", Out(), Out()}), 2);
    EXPECT_EQ(m_err.str(), "plusrun: no sqlplus or plus80 in the client folder " + Out() +
                               " (--client-dir)\nSqlplus don't found, please reinstall Oracle\n");
}

// The password comes from the variable --password-env names, else PLUSRUN_PASSWORD; one
// that can't be had or is empty is refused before anything runs, and the value typed for
// --password-env is never repeated (it may be the password itself).
TEST_F(BatchMainTest, PasswordComesOnlyFromTheEnvironmentAndIsNeverEmpty) {
    WriteCommitAllFolder(m_folder, "out", {"password\nexit\n"});
    // "Login-Pass-15" is left unset, to stand for a --password-env variable that does not exist.
    const ScopedEnv unset("Login-Pass-15", std::nullopt);
    const ScopedEnv empty("PLUSRUN_TEST_PASSWORD", "");
    const ScopedEnv expected("PLUSRUN_STANDIN_PASSWORD", "lion");
    // "fixed" is the value PLUSRUN_PASSWORD gets for a case, with nullopt leaving it unset. "told"
    // is the exact error expected.
    const struct {
        std::optional<std::string> fixed;
        std::vector<std::string> logon;
        std::string told;
    } refused[] = {
        {"lion",
         {"--user", "scott", "--password-env", "Login-Pass-15"},
         "plusrun: the variable named by --password-env is not set\n"},
        {std::nullopt,
         {"--user", "scott", "--password-env", "PLUSRUN_TEST_PASSWORD"},
         "plusrun: the variable PLUSRUN_TEST_PASSWORD (--password-env) is empty; a password "
         "can't be empty\n"},
        {"",
         {"--user", "scott"},
         "plusrun: PLUSRUN_PASSWORD is empty; a password can't be empty\n"},
        // The tests have no terminal to ask on.
        {std::nullopt,
         {"--user", "scott"},
         "plusrun: --user scott needs a password: name its variable with --password-env, set "
         "PLUSRUN_PASSWORD, or run on a terminal to be asked\n"},
    };
    // Every refusal gives status 2, prints nothing on stdout and creates no log, so the password
    // is checked before the log is opened.
    for (const auto& c : refused) {
        const ScopedEnv fixed("PLUSRUN_PASSWORD", c.fixed);
        EXPECT_EQ(Run(c.logon), 2) << c.told;
        EXPECT_EQ(m_err.str(), c.told);
        EXPECT_EQ(m_out.str(), "");
        EXPECT_FALSE(std::filesystem::exists(Out() + "/plusrun.log"));
    }
    const ScopedEnv fixed("PLUSRUN_PASSWORD", "lion");
    EXPECT_EQ(Run({"--user", "scott"}), 0) << m_err.str();
    EXPECT_THAT(m_out.str(), HasSubstr("password: lion\n"));
}

// The second script's "interrupt-parent" delivers the interrupt to plusrun while that script still
// has work to do. The script runs to its end, s3 never starts, and the status is 130.
TEST_F(BatchMainTest, CtrlCLetsTheScriptInProgressEnd) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n",
                          "interrupt-parent\nsleep 100\nPROMPT two ends\nexit\n",
                          "PROMPT three\nexit\n"});
    EXPECT_EQ(Run(), 130);
    EXPECT_THAT(m_out.str(),
                EndsWith("\ntwo ends\n------\n"
                         "Log-file saved to : " +
                         Out() + "/plusrun.log\n2 of 3 scripts, stopped by Ctrl-C; took T\n"));
    EXPECT_THAT(Log(), Not(HasSubstr("three")));
}

// With the file size limit at zero, the log opens but no byte can be written, so the run ends with
// status 1 and names the log.
TEST_F(BatchMainTest, LogThatCantBeWrittenIsReported) {
    WriteCommitAllFolder(m_folder, "out", {"PROMPT one\nexit\n"});
    m_strBin = InstallStandInFreeOfSizeLimit(m_folder);
    // A full disk for the loader: the log opens, and takes no byte.
    const FileSizeLimit full(0);
    // Without the limit in place the run would succeed and prove nothing, so the test stops here.
    ASSERT_TRUE(full.IsSet());
    EXPECT_EQ(Run(), 1);
    EXPECT_EQ(m_err.str(),
              "plusrun: the session log " + Out() + "/plusrun.log could not be written in full\n");
}

// Help wins over everything else on the command line, even an unknown option. The texts checked
// must all appear in the usage output.
TEST_F(BatchMainTest, HelpAndVersion) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"-h"},
          std::vector<std::string>{"--batch", "--database", "x", "--help"},
          std::vector<std::string>{"out", "--bogus", "-h"}}) {
        EXPECT_EQ(Batch(args), 0);
        EXPECT_THAT(m_out.str(), StartsWith("Usage: plusrun --batch --database NAME"));
        // These values must appear somewhere in the help text; the check is only that they are
        // present.
        for (const char* named : {"PLUSRUN_PASSWORD", "129", "130", "143", "plusrun.log.1"})
            EXPECT_THAT(m_out.str(), HasSubstr(named));
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--version"}, std::vector<std::string>{"-V"},
          std::vector<std::string>{"--batch", "--version"}}) {
        EXPECT_EQ(Batch(args), 0);
        // PROJECT_VERSION_TEXT is a string literal, joined to the surrounding literals at compile
        // time.
        EXPECT_EQ(m_out.str(), "plusrun " PROJECT_VERSION_TEXT "\n");
    }
}

// One command line that must be refused, with the exact first line expected on stderr.
struct BadArguments {
    std::vector<std::string> args;
    const char* message;
};

// Each bad command line gives status 2, its message plus a hint line on stderr, and nothing on
// stdout. Note that the "--bogus=secret" case reports the option without its value.
TEST_F(BatchMainTest, WrongArgumentsSayWhatIsWrong) {
    const BadArguments cases[] = {
        {{"--batch", "out"}, "plusrun: --database is missing"},
        {{"--batch", "--database", "x"}, "plusrun: the scripts folder is missing"},
        {{"--batch", "--database"}, "plusrun: --database needs a value"},
        {{"--batch", "--database", "x", "--database", "y", "out"},
         "plusrun: --database is given twice"},
        {{"--batch", "--database", "x", "a", "b"}, "plusrun: one scripts folder only (a, b)"},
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
        {{"--batch", "--database", "x", "--restart", "out"}, "plusrun: unknown option --restart"},
        {{"--batch", "--database", "x", "--resume=yes", "out"}, "plusrun: --resume takes no value"},
        {{"--batch", "--database", "x", "--from", "a.sql", "--resume", "out"},
         "plusrun: --from and --resume exclude each other"},
        {{"--database", "x", "out"},
         "plusrun: the options other than --help and --version go with --batch"},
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

// Names are matched regardless of letter case: "TABLES.BAT" finds Tables.bat, and "@TABLES.SQL"
// finds tables.sql. Backslashes act as separators, and CR LF line ends and trailing blanks are
// ignored. The order of the calls gives the order of the scripts.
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
                           "\ndept\n"
                           "\nemp\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts; took T\n");
    EXPECT_EQ(m_err.str(), "Common progress (2/3)\nCommon progress (3/3)\n");
}

// One run of a folder: its script texts, the expected exit status, and the summary that must end
// stdout before "; took T".
struct ExitCase {
    const char* what;
    std::vector<std::string> scripts;
    int status;
    const char* summary;
};

// Traced: the "error lines" case has one ORA line in s1 and an SP2 and a PLS line in s2. Neither
// stops the run, so both scripts count and the summary lists 1 and 2 error lines with status 3. A
// script killed by signal 9 stops the run with status 1.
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
    // Each case rebuilds the folder from nothing, so no log or script carries over from one case
    // to the next.
    for (const ExitCase& c : cases) {
        std::filesystem::remove_all(Out());
        WriteCommitAllFolder(m_folder, "out", c.scripts);
        EXPECT_EQ(Run(), c.status) << c.what;
        EXPECT_THAT(m_out.str(), EndsWith(std::string("\n") + c.summary + "; took T\n")) << c.what;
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
                                       "/s2.sql\"\n" + note + "\n"));
    EXPECT_THAT(m_out.str(), EndsWith("1 of 3 scripts, stopped by SP2-0310 in s2.sql; took T\n"));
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
    // The password may show up on no stream, in the log or in the recorded arguments.
    for (const std::string& text : {m_out.str(), m_err.str(), Log(), m_folder.Read("argv.txt")})
        EXPECT_THAT(text, Not(HasSubstr("ti9er"))) << text;

    // A wrong password is refused as SQL*Plus refuses it.
    const ScopedEnv wrong("PLUSRUN_TEST_PASSWORD", "wrong");
    EXPECT_EQ(Run(logon), 2);
    EXPECT_EQ(m_err.str(), "plusrun: the connection test failed: ORA-01017 in s1.sql; no other "
                           "script ran\nERROR:\nORA-01017: Invalid username/password; logon "
                           "denied\n");
}

// A reader that stops reading (`| head`) must not cut the run off mid-script: plusrun
// finishes the script in progress, writes all of it to the log and stops before the next.
TEST_F(BatchMainTest, ClosedOutputFinishesTheScriptAndTheLog) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "flood-stdout 2000000\nPROMPT last of two\nexit\n",
                          "PROMPT three\nexit\n"});
    // Runs the real binary through bash so that "head -3" closes the pipe early. ${PIPESTATUS[0]}
    // returns plusrun's status rather than head's.
    const std::string script = m_folder.Write(
        "head.sh", "'" + std::string(PLUSRUN_PROGRAM) + "' --batch --database ORCL --client-dir '" +
                       m_strBin + "' '" + Out() + "' 2>'" + m_folder.Path() +
                       "err.txt' | head -3 >/dev/null\nexit ${PIPESTATUS[0]}\n");
    const int status = std::system(("bash '" + script + "'").c_str());
    // Checks for a normal exit before reading the exit code, which is meaningful only then.
    ASSERT_TRUE(WIFEXITED(status)) << status;
    EXPECT_EQ(WEXITSTATUS(status), 1);
    const std::string log = Log();
    // The tail of the flood reaches the log, immediately followed by the script's last line.
    EXPECT_THAT(log, HasSubstr(std::string(63, 'x') + "\nlast of two\n"));
    // The second script's entry is whole; the log's last entry says where the run stopped.
    const std::size_t stop = log.rfind("] Stopped by the user after s2.sql: 1 script not run\n"
                                       "Not run: s3.sql\n");
    ASSERT_NE(stop, std::string::npos);
    // Cuts the log at the '[' that opens the stop entry. The last "] " before that cut starts s2's
    // text, whose length must be 2000000 flood bytes plus the 12 bytes of "last of two\n".
    const std::string upToStop = log.substr(0, log.rfind('[', stop));
    EXPECT_EQ(upToStop.size() - upToStop.rfind("] ") - 2,
              2000000 + std::string("last of two\n").size());
    // s3 never ran, so its text cannot appear before the stop entry.
    EXPECT_THAT(log.substr(0, stop), Not(HasSubstr("three")));
    EXPECT_THAT(m_folder.Read("err.txt"),
                EndsWith("plusrun: the output was closed; the run stopped after the script in "
                         "progress, whose output is in " +
                         Out() + "/plusrun.log\n"));
}

// --from matches a script name regardless of case. Earlier scripts are listed as skipped rather
// than run, and the session log is added to rather than replaced.
TEST_F(BatchMainTest, FromStartsAtTheNamedScript) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    m_folder.Write("out/plusrun.log", "earlier run\n");
    // Named as a batch file written on Windows would name it.
    EXPECT_EQ(Run({"--from", "S2.SQL"}), 0);
    EXPECT_EQ(m_out.str(), "Skipped: s1.sql\n"
                           "\ntwo\n"
                           "\nthree\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n2 scripts; took T\n");
    const std::string log = Log();
    // The earlier log is kept; the first script never ran again.
    EXPECT_THAT(log, StartsWith("earlier run\n["));
    // s1 was skipped, so its output never reaches the log.
    EXPECT_THAT(log, Not(HasSubstr("one")));
    EXPECT_THAT(log, EndsWith("] Completed: 2 scripts ran\n"));
}

// --from also takes a path from the current folder, however it is spelled.
TEST_F(BatchMainTest, FromTakesAPathFromTheCurrentFolder) {
    WriteCommitAllFolder(m_folder, "out",
                         {"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    const std::filesystem::path before = std::filesystem::current_path();
    // Relative --from paths are resolved from this working folder (bin), not from the scripts
    // folder.
    std::filesystem::current_path(m_folder.Path() + "bin");
    const struct {
        const char* from;
        const char* skipped;
    } cases[] = {{"../out/s2.sql", "Skipped: s1.sql\n"},
                 {"./../out/../out/s3.sql", "Skipped: s1.sql\nSkipped: s2.sql\n"}};
    for (const auto& c : cases) {
        EXPECT_EQ(Run({"--from", c.from}), 0) << c.from << ": " << m_err.str();
        EXPECT_THAT(m_out.str(), StartsWith(c.skipped)) << c.from;
    }
    // A file inside the folder that is not one of the listed scripts is refused with status 2.
    EXPECT_EQ(Run({"--from", "../out/COMMIT_ALL.bat"}), 2);
    EXPECT_EQ(m_err.str(),
              "plusrun: ../out/COMMIT_ALL.bat is not among the scripts COMMIT_ALL.bat names\n");
    // Restored at the end; no ASSERT comes earlier that could skip it.
    std::filesystem::current_path(before);
}

// Two batch files that differ only in letter case, neither named exactly: which one the
// recovery meant is a guess, so nothing runs and both are named.
TEST_F(BatchMainTest, ABatchFileNameMatchingTwoFilesStopsTheRun) {
    WriteCommitAllFolder(m_folder, "out", {"PROMPT one\nexit\n"});
    // After the rename, only case-variant names exist for the "part1.bat" that COMMIT_ALL.bat
    // calls.
    std::filesystem::rename(Out() + "/part1.bat", Out() + "/Part1.bat");
    m_folder.Write("out/PART1.BAT", "sqlplus %1/%2@%3 %4 @s1.sql\r\n");
    EXPECT_EQ(Run(), 2);
    EXPECT_EQ(m_err.str(), "plusrun: a batch file name matches " + Out() + "/PART1.BAT and " +
                               Out() +
                               "/Part1.bat, which differ only in letter case: rename all but the "
                               "one meant\n");
    EXPECT_EQ(m_out.str(), "");
    // A refusal before any run leaves no log behind.
    EXPECT_FALSE(std::filesystem::exists(Out() + "/plusrun.log"));

    // Named exactly, the file is no guess.
    m_folder.Write("out/part1.bat", "sqlplus %1/%2@%3 %4 @s1.sql\r\n");
    EXPECT_EQ(Run(), 0) << m_err.str();
}

TEST_F(BatchMainTest, FromAScriptNotInTheList) {
    // A --from name that is not among the listed scripts is refused before anything runs.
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
    // The first run stops at s2 with status 1, and the log lists s3 and s4 as not run.
    EXPECT_EQ(Run(), 1);
    EXPECT_THAT(Log(), EndsWith("] Stopped by ORA-01031 in s2.sql: 2 scripts not run\n"
                                "Not run: s3.sql\nNot run: s4.sql\n"));

    // The privilege granted, the load goes on at the script that stopped it.
    m_folder.Write("out/s2.sql", "PROMPT two again\nexit\n");
    // --resume reads the stop from the log. It skips s1 and runs s2 again from its start, because
    // s2 stopped part-way, then runs the rest.
    EXPECT_EQ(Run({"--resume"}), 0);
    EXPECT_EQ(m_out.str(), "Skipped: s1.sql\n"
                           "s2.sql stopped part-way; what it committed is kept; it runs again "
                           "from its start\n"
                           "\ntwo again\n"
                           "\nthree\n"
                           "\nfour\n"
                           "------\n"
                           "Log-file saved to : " +
                               Out() + "/plusrun.log\n3 scripts; took T\n");
    const std::string log = Log();
    // The earlier run's output stays in the log that resume adds to.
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
    // s2 ran to its end before the interrupt was honoured, so s3 is the first script not run.
    EXPECT_EQ(Run(), 130);
    EXPECT_THAT(Log(), EndsWith("] Stopped by the user after s2.sql: 1 script not run\n"
                                "Not run: s3.sql\n"));
    EXPECT_EQ(Run({"--resume"}), 0);
    // Because s2 completed, resume skips it as well and starts at s3.
    EXPECT_THAT(m_out.str(), StartsWith("Skipped: s1.sql\nSkipped: s2.sql\n\nthree\n"));
}

TEST_F(BatchMainTest, FromAndResumeExcludeEachOther) {
    WriteCommitAllFolder(m_folder, "out", {"exit\n"});
    // The options are refused together even when the folder and the named script are both valid.
    EXPECT_EQ(Run({"--from", "s1.sql", "--resume"}), 2);
    EXPECT_THAT(m_err.str(), StartsWith("plusrun: --from and --resume exclude each other\n"));
}

} // namespace
