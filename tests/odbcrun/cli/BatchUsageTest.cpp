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

struct Result {
    int status;
    std::string out;
    std::string err;
};

Result RunBatch(const std::vector<std::string>& args) {
    std::ostringstream out, err;
    const int status = OdbcRunBatchMain(args, out, err);
    return {status, out.str(), err.str()};
}

class BatchFolder : public ::testing::Test {
protected:
    ScratchFolder m_folder{"odbcrun-usage-"};
};

} // namespace

TEST_F(BatchFolder, UsageErrorsExitTwoWithTheirReason) {
    const std::string list = m_folder.Write("scripts.txt", "a.sql\n");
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
        {{"--user", "u", "--password-env", "ODBCRUN_UNSET_PASSWORD", list},
         "the environment variable ODBCRUN_UNSET_PASSWORD is not set"},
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
    for (auto& c : cases) {
        c.args.insert(c.args.begin(), "--batch");
        const Result r = RunBatch(c.args);
        EXPECT_EQ(r.status, 2) << c.reason;
        EXPECT_EQ(r.out, "") << c.reason;
        EXPECT_EQ(r.err.rfind("odbcrun: " + c.reason + "\n", 0), 0u) << r.err;
    }
}

TEST(BatchMode, HelpAndVersion) {
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--batch", "--help"}}) {
        const Result help = RunBatch(args);
        EXPECT_EQ(help.status, 0);
        EXPECT_EQ(help.out.rfind("Usage: odbcrun --batch [options] LIST\n", 0), 0u) << help.out;
        for (const char* option : {"--server",           "--user",
                                   "--password-env",     "--connect",
                                   "--database",         "--create-database",
                                   "--data-file",        "--log-file",
                                   "--error-log",        "--stop-on-error",
                                   "--dry-run",          "--resume",
                                   "--restart",          "--in-doubt",
                                   "--journal-table",    "--keep-journal-table",
                                   "--no-journal-table", "--no-journal",
                                   "--rerun-log",        "130"}) {
            EXPECT_NE(help.out.find(option), std::string::npos) << option;
        }
        EXPECT_EQ(help.err, "");
    }
    const Result version = RunBatch({"--version"});
    EXPECT_EQ(version.status, 0);
    EXPECT_EQ(version.out, "odbcrun " PROJECT_VERSION_TEXT "\n");
    EXPECT_TRUE(IsBatchModeArgument("--batch"));
    EXPECT_FALSE(IsBatchModeArgument("scripts.txt"));
}

TEST_F(BatchFolder, DryRunPrintsEveryStatementWithoutConnecting) {
    const std::string list = m_folder.Write("scripts.txt", "a.sql\nmissing.sql\nt.bcp\n");
    m_folder.Write("a.sql", "create table t (a int);\r\ngo\r\ninsert into t values (1);\r\n"
                            "insert into t values (2);   \r\n");
    const std::string bcp = m_folder.Write("t.bcp", "1\n");

    const Result r = RunBatch({"--batch", "--dry-run", "--server", "no.such.host.invalid", "--user",
                               "sa", "--create-database", "New]Db", "--data-file", "/srv/it's.mdf",
                               "--log-file", "/srv/l.ldf", list});

    EXPECT_EQ(r.status, 1); // an entry is missing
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
    EXPECT_FALSE(std::filesystem::exists("qld_error.log"));
}
