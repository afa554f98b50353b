/*
 * Runs the batch entry point in process, with string streams for its output, and checks exit
 * statuses and messages. Usage errors exit 2 with an "odbcrun: " reason on standard error. Options
 * other than help and version need --batch. Help and version exit 0, and the help names every
 * option. A dry run prints the SQL it would send without connecting. Each fixture test gets a
 * scratch folder of its own for its list and script files.
 */
#include "ProjectVersion.h"
#include "odbcrun/cli/BatchMain.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <sstream>
#include <string>
#include <vector>

using namespace odbcrun;

namespace {

// The exit status and what was written to each stream.
struct Result {
    int status;
    std::string out;
    std::string err;
};

// The arguments go in as they stand, with no program name before them.
Result RunBatch(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = OdbcRunBatchMain(args, out, err);
    return {status, out.str(), err.str()};
}

// Each test gets its own scratch folder, named with the "odbcrun-usage-" prefix.
class BatchFolder : public ::testing::Test {
protected:
    ScratchFolder m_folder{"odbcrun-usage-"};
};

} // namespace

TEST_F(BatchFolder, UsageErrorsExitTwoWithTheirReason) {
    // a.sql is never created. Every case here must fail on its options or its list path before any
    // entry is read.
    const std::string list = m_folder.Write("scripts.txt", "a.sql\n");
    // Makes sure the case that names this variable sees it unset.
    unsetenv("ODBCRUN_UNSET_PASSWORD");
    struct Case {
        std::vector<std::string> args;
        std::string reason;
    } cases[] = {
        {{}, "no list file given"},
        {{list, "b"}, "more than one list file given: b"},
        {{"--bogus", list}, "unknown option --bogus"},
        {{list, "--server"}, "--server needs a value"},
        {{"--dry-run=yes", list}, "--dry-run takes no value"},
        {{"--password-env", "P", list}, "--password-env needs --user"},
        {{"--user", "u", "--password-env=", list},
         "--password-env needs the name of an environment variable"},
        {{"--connect", "DSN=x", "--server", "s", list},
         "--connect replaces --server, --user and --password-env; give only one way to connect"},
        {{"--data-file", "d", list}, "--data-file and --log-file belong to --create-database"},
        {{"--create-database", "n", "--data-file", "d", list},
         "--create-database needs --data-file PATH and --log-file PATH"},
        {{"--create-database=", "--data-file", "d", "--log-file", "l", list},
         "--create-database needs a name"},
        {{"--database", "a", "--create-database", "b", "--data-file", "d", "--log-file", "l", list},
         "give either --database or --create-database, not both"},
        {{"--database", "", list}, "--database needs a name"},
        {{m_folder.File("none.txt")}, "no such file: " + m_folder.File("none.txt")},
        {{m_folder.File("none.sql")}, "no such file: " + m_folder.File("none.sql")},
        {{m_folder.Folder()},
         m_folder.Folder() + " is a folder; give the list file in it (scripts.txt)"},
        // The value may be a password typed where the name belongs: it is not repeated.
        {{"--user", "u", "--password-env", "ODBCRUN_UNSET_PASSWORD", list},
         "the variable named by --password-env is not set"},
        {{"--user", "u", "--password-env", "ODBCRUN_EMPTY_PASSWORD", list},
         "the variable ODBCRUN_EMPTY_PASSWORD (--password-env) is empty; a password can't be "
         "empty"},
        // Without a terminal to ask on (the tests have none) and without a variable.
        {{"--user", "u", list},
         "--user u needs a password: name its variable with --password-env, set "
         "ODBCRUN_PASSWORD, or run on a terminal to be asked"},
        // Words with one dash are options; a file named so follows "--".
        {{"-x.txt"}, "unknown option -x.txt"},
        {{"-q=1", list}, "-q takes no value"},
        {{"--resume", "--no-journal", list},
         "--resume and --journal-table need the journal; drop --no-journal and --dry-run"},
        {{"--journal-table", "j", "--dry-run", list},
         "--resume and --journal-table need the journal; drop --no-journal and --dry-run"},
        {{"--journal-table", "9j", list},
         "--journal-table takes a plain name: letters, digits and '_', not starting with a "
         "digit, optionally after a schema name and '.'"},
        {{"--resume=yes", list}, "--resume takes no value"},
        {{"--rerun-log", "", list}, "--rerun-log needs the path of an error log"},
        {{"--rerun-log", "e.log", list},
         "--rerun-log takes the log in place of a list file: " + list},
        {{"--rerun-log", "e.log", "--resume"},
         "--rerun-log can't be combined with --resume, --restart, --dry-run or the journal "
         "table's options"},
        {{"--rerun-log", "e.log", "--no-journal-table"},
         "--rerun-log can't be combined with --resume, --restart, --dry-run or the journal "
         "table's options"},
        {{"--resume", "--restart", list}, "give either --resume or --restart, not both"},
        {{"--resume", "--in-doubt", "maybe", list}, "--in-doubt takes resend or skip"},
        {{"--in-doubt", "skip", list}, "--in-doubt belongs to --resume"},
        {{"--no-journal-table", "--journal-table", "j", list},
         "--no-journal-table can't be combined with --journal-table or --keep-journal-table"},
        {{"--no-journal-table", "--keep-journal-table", list},
         "--no-journal-table can't be combined with --journal-table or --keep-journal-table"},
    };
    // The empty variable is set only now, just before the cases run. ODBCRUN_PASSWORD is cleared
    // so that the --user-only case finds no fallback password.
    setenv("ODBCRUN_EMPTY_PASSWORD", "", 1);
    unsetenv("ODBCRUN_PASSWORD");
    for (auto& c : cases) {
        // --batch goes first in every case, so the reason tested is the option error itself and
        // not the message about needing --batch.
        c.args.insert(c.args.begin(), "--batch");
        const Result r = RunBatch(c.args);
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_EQ(r.out, "") << c.reason;
        // rfind at position 0 checks that standard error starts with the reason. More text, such
        // as a hint, may follow it.
        EXPECT_EQ(r.err.rfind("odbcrun: " + c.reason + "\n", 0), 0u) << r.err;
    }
    // Removes the variable so later tests don't see it.
    unsetenv("ODBCRUN_EMPTY_PASSWORD");
}

TEST_F(BatchFolder, ALoadNeedsBatchWhereverItStands) {
    const std::string list = m_folder.Write("scripts.txt", "a.sql\n");
    // Without --batch the options are refused with exit status 2 and a hint line.
    const Result without = RunBatch({"--dry-run", list});
    EXPECT_EQ(without.status, 2);
    EXPECT_EQ(without.err, "odbcrun: the options other than --help and --version go with "
                           "--batch\nTry 'odbcrun --help'.\n");
    // --batch may come last. It is then accepted, and the run ends with status 3 only because
    // a.sql is missing.
    const Result last = RunBatch({"--dry-run", list, "--batch"});
    EXPECT_EQ(last.err, "");
    EXPECT_EQ(last.status, 3); // a.sql is missing
}

// Help is given for --help or -h, with or without --batch, and even after a list file. Each time
// it exits 0 and writes nothing to standard error.
TEST(BatchMode, HelpAndVersion) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--batch", "--help"},
          std::vector<std::string>{"-h"}, std::vector<std::string>{"list.txt", "-h"}}) {
        const Result help = RunBatch(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: odbcrun --batch [options] LIST\n", 0), 0u) << help.out;
        for (const char* option : {"--server",
                                   "--user",
                                   "--password-env",
                                   "--connect",
                                   "--database",
                                   "--create-database",
                                   "--data-file",
                                   "--log-file",
                                   "--error-log",
                                   "--stop-on-error",
                                   "--dry-run",
                                   "--resume",
                                   "--restart",
                                   "--in-doubt",
                                   "--journal-table",
                                   "--keep-journal-table",
                                   "--no-journal-table",
                                   "--no-journal",
                                   "--rerun-log",
                                   "--quiet",
                                   "--verbose",
                                   "ODBCRUN_PASSWORD",
                                   "129",
                                   "130",
                                   "143"}) {
            // Besides every option, the help must mention ODBCRUN_PASSWORD and the numbers 129,
            // 130 and 143.
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(help.err, "");
    }
    // Both spellings print the name and the project version alone.
    for (const char* option : {"--version", "-V"}) {
        const Result version = RunBatch({"--batch", option});
        EXPECT_EQ(version.status, 0);
        EXPECT_EQ(version.out, "odbcrun " PROJECT_VERSION_TEXT "\n");
    }
}

TEST_F(BatchFolder, DryRunPrintsEveryStatementWithoutConnecting) {
    // The list mixes an existing script, a missing one and a .bcp data file, so all three kinds of
    // entry get printed.
    const std::string list = m_folder.Write("scripts.txt", "a.sql\nmissing.sql\nt.bcp\n");
    m_folder.Write("a.sql", "create table t (a int);\r\ngo\r\ninsert into t values (1);\r\n"
                            "insert into t values (2);   \r\n");
    const std::string bcp = m_folder.Write("t.bcp", "1\n");

    // The server name can't be resolved, so the run passing shows that a dry run never connects.
    // The ']' in the database name and the quote in the data file path test quoting.
    const Result r = RunBatch({"--batch", "--dry-run", "--server", "no.such.host.invalid", "--user",
                               "sa", "--create-database", "New]Db", "--data-file", "/srv/it's.mdf",
                               "--log-file", "/srv/l.ldf", list});

    // A missing entry sets status 3, but the other entries are still printed.
    EXPECT_EQ(r.status, 3); // an entry is missing
    // ']' is doubled inside brackets and a single quote is doubled inside string literals. A "go"
    // line ends a batch and each batch is closed with GO. CRLF becomes LF and trailing spaces are
    // trimmed. A missing entry becomes a comment line. The .bcp file becomes a BULK INSERT into
    // dbo.[t] from its full path.
    EXPECT_EQ(r.out, "CREATE DATABASE [New]]Db] ON (Name = [New]]Db_dat], "
                     "Filename='/srv/it''s.mdf') LOG ON (Name=[New]]Db_log], "
                     "Filename='/srv/l.ldf')\nGO\n"
                     " use [New]]Db]\nGO\n"
                     "-- a.sql\n"
                     "create table t (a int);\nGO\n"
                     "insert into t values (1);\ninsert into t values (2);\nGO\n"
                     "-- File not found: 'missing.sql'\n"
                     "-- t.bcp\n"
                     "BULK INSERT dbo.[t]\n FROM '" +
                         bcp +
                         "' WITH\n (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',"
                         "ROWTERMINATOR = '\\n')\nGO\n");
    // The dry run leaves no qld_error.log in the working directory.
    EXPECT_FALSE(std::filesystem::exists("qld_error.log"));
}
