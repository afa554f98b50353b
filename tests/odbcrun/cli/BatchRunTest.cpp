/*
 * Runs the batch mode against a private PostgreSQL server through the BatchPgTest fixture, after
 * writing scripts and lists into a scratch folder. Each test then checks the printed summary, the
 * exit status, the rows left in the database and the UTF-16 error log. The statuses seen here are:
 * 0 for a clean run, 3 when the run reached its end with failed batches or entries, 1 when it
 * stopped before its end, and 2 when it never started. Batch and BatchOnList collect the program's
 * output in m_out and m_err; RunWithClosedOutput instead spawns the program as a process of its
 * own.
 */
#include "BatchPgTest.h"
#include "tests/support/ScriptsFolder.h"

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

using Rows = std::vector<std::string>;

namespace {
// The tail the batch mode appends to the BULK INSERT it builds for a .bcp entry, as it appears in
// the log and the dry run. The doubled backslashes make the text hold a backslash and a letter,
// not a tab or a newline. PostgreSQL rejects the whole statement with a syntax error, so every
// .bcp entry fails against this server.
const char kBulkTail[] =
    "' WITH\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',ROWTERMINATOR = '\\n')";
}

// Four entries and four outcomes. schema.sql gives 1 batch done; missing.sql is not found;
// data.sql gives 2 done and 1 failed on the duplicate key; items.bcp gives 1 failed. That adds up
// to 3 done and 2 failed in 4 entries, with 1 not found.
TEST_F(BatchPgTest, LoadsEveryEntryAndReportsRowsLogAndCommits) {
    m_folder.Write("scripts.txt", "schema.sql\nmissing.sql\ndata.sql\nitems.bcp\n");
    m_folder.Write("schema.sql", "create table items (id int primary key, name text);\ngo\n");
    // Batches split at a go line in either case and with CRLF ends, so this script holds three
    // batches. The last has no closing go and still runs.
    m_folder.Write("data.sql", "insert into items values (1, 'one');\r\n"
                               "insert into items values (2, 'two');   \r\n"
                               "GO\r\n"
                               "insert into items values (1, 'dup');\r\n"
                               "go\r\n"
                               "insert into items values (3, 'three');\r\n");
    m_folder.Write("items.bcp", "4\tfour\n");

    // 3 means the run reached its end but with failures: the missing entry, the duplicate key and
    // the BULK INSERT.
    EXPECT_EQ(BatchOnList(), 3);

    EXPECT_EQ(m_out, "schema.sql: 1 batch done, 0 failed\n"
                     "File not found: 'missing.sql'\n"
                     "data.sql: 2 batches done, 1 failed\n"
                     "items.bcp: 0 batches done, 1 failed\n"
                     "Completed: 3 batches done, 2 failed, in 4 entries; 1 not found; took T\n"
                     "Failed statements were logged to " +
                         m_strLog + "\n");
    // Every batch was committed on its own, the failed one included.
    EXPECT_EQ(Query("select id || ':' || name from items order by id"),
              (Rows{"1:one", "2:two", "3:three"}));

    // The log starts with the UTF-16LE byte order mark FF FE. Each entry with a failure gets a
    // header naming its full path. Each failed statement follows with a comment holding the
    // server's message, its SQLSTATE and a native code; only failed statements appear, so the two
    // good inserts of data.sql are absent.
    const std::string expected =
        "\xFF\xFE" + Utf16Bytes("/* ===== File '" + m_folder.File("data.sql") + "' ===== */\r\n") +
        Utf16Bytes("insert into items values (1, 'dup');\r\n/* ERROR: duplicate key value "
                   "violates unique constraint \"items_pkey\" DETAIL: Key (id)=(1) already "
                   "exists.; Error while executing the query,23505,1 */\r\n") +
        Utf16Bytes("/* ===== File '" + m_folder.File("items.bcp") + "' ===== */\r\n") +
        Utf16Bytes("BULK INSERT dbo.[items]\r\n FROM '" + m_folder.File("items.bcp") + kBulkTail +
                   "\r\n/* ERROR: syntax error at or near \"BULK\"; Error while executing the "
                   "query,42601,1 */\r\n");
    EXPECT_EQ(ScratchFolder::ReadFile(m_strLog), expected);
}

// a.sql has two batches, the second without a closing go. b.sql is UTF-16 with its byte order mark
// and is still read as SQL text. No failures means no log file at all.
TEST_F(BatchPgTest, CleanRunExitsZeroAndWritesNoLog) {
    m_folder.Write("scripts.txt", "a.sql\r\nb.sql\r\n");
    m_folder.Write("a.sql", "create table t (a int);\ngo\ninsert into t values (1);\n");
    m_folder.Write("b.sql", "\xFF\xFE" + Utf16Bytes("insert into t values (2);\r\ngo\r\n"));

    EXPECT_EQ(BatchOnList(), 0) << m_err;

    EXPECT_EQ(m_out, "a.sql: 2 batches done, 0 failed\nb.sql: 1 batch done, 0 failed\n"
                     "Completed: 3 batches done, 0 failed, in 2 entries; took T\n");
    EXPECT_EQ(Query("select a from t order by a"), (Rows{"1", "2"}));
    EXPECT_FALSE(std::filesystem::exists(m_strLog));
    // Progress goes to standard error once per finished entry: 1 of 2 entries gives 50%, 2 of 2
    // gives 100%.
    EXPECT_EQ(m_err, "progress: 50%\nprogress: 100%\n");
}

// A script path given instead of a list runs as a single entry. The extension in capitals is still
// taken as a script, and the entry is shown by the path as given.
TEST_F(BatchPgTest, SingleScriptByItsName) {
    m_folder.Write("Load.SQL", "create table t (a int);\ngo\ninsert into t values (7);\n");
    EXPECT_EQ(Batch({"--connect", m_strConnect, "--error-log", "", m_folder.File("Load.SQL")}), 0)
        << m_err;
    EXPECT_EQ(m_out, m_folder.File("Load.SQL") +
                         ": 2 batches done, 0 failed\n"
                         "Completed: 2 batches done, 0 failed, in 1 entry; took T\n");
    EXPECT_EQ(Query("select a from t"), (Rows{"7"}));
}

// A folder named in the list counts as "could not be opened". The run goes on to ok.sql and still
// ends with 3.
TEST_F(BatchPgTest, EntryThatCannotBeReadIsAFailure) {
    m_folder.Write("scripts.txt", "folder.sql\nok.sql\n");
    std::filesystem::create_directory(m_folder.File("folder.sql"));
    m_folder.Write("ok.sql", "select 1;\n");

    EXPECT_EQ(BatchOnList(), 3);

    // rfind with position 0 checks that the output starts with this text.
    EXPECT_EQ(m_out.rfind("Not a regular file: folder.sql (a folder)\n", 0), 0u) << m_out;
    EXPECT_NE(m_out.find("\nok.sql: 1 batch done, 0 failed\n"), std::string::npos) << m_out;
    EXPECT_NE(
        m_out.find(
            "Completed: 1 batch done, 0 failed, in 2 entries; 1 could not be opened; took T\n"),
        std::string::npos)
        << m_out;
}

// The second batch of two.sql fails, so its third batch and three.sql are never sent. Status 1
// means the run stopped before its end. Counted done: 2 from one.sql plus 1 from two.sql makes 3.
TEST_F(BatchPgTest, StopOnErrorEndsTheRunAfterTheFirstFailure) {
    WriteScriptList(
        m_folder, {{"one.sql", "create table t (a int);\ngo\ninsert into t values (1);\n"},
                   {"two.sql", "insert into t values (2);\ngo\ninsert into nosuch values (0);\ngo\n"
                               "insert into t values (3);\ngo\n"},
                   {"three.sql", "insert into t values (4);\n"}});

    EXPECT_EQ(BatchOnList({"--stop-on-error"}), 1);

    EXPECT_EQ(m_out, "one.sql: 2 batches done, 0 failed\n"
                     "two.sql (stopped): 1 batch done, 1 failed\n"
                     "Not run: three.sql\n"
                     "Stopped by error: 3 batches done, 1 failed, in 2 entries; 1 not run; took T\n"
                     "Failed statements were logged to " +
                         m_strLog + "\n");
    EXPECT_EQ(Query("select a from t order by a"), (Rows{"1", "2"}));
}

// Without --stop-on-error the failed batch does not stop the next one, whose row 3 is committed;
// the status is 3, not 1.
TEST_F(BatchPgTest, WithoutStopOnErrorTheRunGoesOn) {
    WriteScriptList(m_folder,
                    {{"two.sql", "create table t (a int);\ngo\ninsert into nosuch values (0);\ngo\n"
                                 "insert into t values (3);\n"}});
    EXPECT_EQ(BatchOnList(), 3);
    EXPECT_EQ(Query("select a from t"), (Rows{"3"}));
}

// --password-env names the variable the password is read from; the last argument of setenv, 1,
// overwrites any earlier value.
TEST_F(BatchPgTest, PasswordLoginFromTheEnvironment) {
    m_folder.Write("a.sql", "select 1;\n");
    setenv("ODBCRUN_TEST_PASSWORD", PrivatePostgres::LoginPassword().c_str(), 1);
    EXPECT_EQ(
        Batch({"--server", "127.0.0.1", "--user", PrivatePostgres::LoginUser(), "--password-env",
               "ODBCRUN_TEST_PASSWORD", "--error-log", "", m_folder.File("a.sql")}),
        0)
        << m_err;

    // A wrong password fails the connection: status 2, nothing on standard output, and the
    // driver's text after the "could not connect" prefix.
    setenv("ODBCRUN_TEST_PASSWORD", "wrong", 1);
    EXPECT_EQ(Batch({"--server", "127.0.0.1", "--user", PrivatePostgres::LoginUser(),
                     "--password-env", "ODBCRUN_TEST_PASSWORD", m_folder.File("a.sql")}),
              2);
    EXPECT_EQ(m_out, "");
    EXPECT_EQ(m_err.rfind("odbcrun: could not connect: ", 0), 0u) << m_err;
    EXPECT_NE(m_err.find("password authentication failed"), std::string::npos) << m_err;
    // EXPECT failures don't return, so this always runs and no later test sees the variable.
    unsetenv("ODBCRUN_TEST_PASSWORD");
}

// The connection string names a driver and a database that don't exist here. Status 2 with the
// driver's message.
TEST_F(BatchPgTest, FailedConnectionExitsTwoWithTheDriversMessage) {
    m_folder.Write("a.sql", "select 1;\n");
    EXPECT_EQ(Batch({"--connect", "DRIVER={SQL Server};SERVER=127.0.0.1;DATABASE=no_such_db;",
                     m_folder.File("a.sql")}),
              2);
    EXPECT_EQ(m_out, "");
    EXPECT_NE(m_err.find("no_such_db"), std::string::npos) << m_err;
    // One line: the message, its state and native code.
    EXPECT_EQ(m_err.find('\n'), m_err.size() - 1) << m_err;
}

// This server understands neither statement, so both show how a failed one ends the batch
// mode before any entry runs.
TEST_F(BatchPgTest, FailedCreateOrUseStatementExitsTwoBeforeTheRun) {
    // Both cases must end with 2 before a.sql runs, which the pg_tables count of 0 below confirms.
    WriteScriptList(m_folder, {{"a.sql", "create table t (a int);\n"}});
    struct Case {
        std::vector<std::string> options;
        std::string message;
    } cases[] = {
        {{"--database", "Sales"}, "odbcrun: use Sales failed: ERROR: syntax error"},
        {{"--create-database", "Sales", "--data-file", "/d/Sales.mdf", "--log-file",
          "/d/Sales.ldf"},
         "odbcrun: CREATE DATABASE failed: ERROR: syntax error"},
    };
    for (const auto& c : cases) {
        // BatchOnList resets m_out and m_err per call, as the empty-output check after each case
        // relies on.
        EXPECT_EQ(BatchOnList(c.options), 2) << c.message;
        EXPECT_EQ(m_out, "");
        EXPECT_EQ(m_err.rfind(c.message, 0), 0u) << m_err;
    }
    EXPECT_TRUE(Query("select count(*) from pg_tables where tablename = 't'") == Rows{"0"});
}

// With no --error-log, the log is qld_error.log in the current folder. The folder is restored
// right after the run, so a failing expectation below never leaves the process in the scratch
// folder.
TEST_F(BatchPgTest, DefaultErrorLogIsInTheCurrentFolder) {
    m_folder.Write("a.sql", "insert into nosuch values (1);\n");
    const auto saved = std::filesystem::current_path();
    std::filesystem::current_path(m_folder.Folder());
    const int status = Batch({"--connect", m_strConnect, "a.sql"});
    std::filesystem::current_path(saved);

    EXPECT_EQ(status, 3);
    const std::string log = ScratchFolder::ReadFile(m_folder.File("qld_error.log"));
    EXPECT_EQ(log.substr(0, 2), "\xFF\xFE");
    EXPECT_NE(log.find(Utf16Bytes("insert into nosuch values (1);\r\n/* ERROR: relation")),
              std::string::npos);
}

// A deferred constraint is checked at the commit: the commit is refused, and the batch it
// should have committed counts as an error (not as done too) and is logged with it.
TEST_F(BatchPgTest, RefusedCommitIsAnErrorLoggedWithItsBatch) {
    // Batch 1 creates the tables. Batch 2's insert of 99 succeeds, but its deferred check fails at
    // the commit. Batch 3 inserts a parent and a matching child and commits. That gives 2 done and
    // 1 failed, and only pid 1 remains.
    WriteScriptList(
        m_folder,
        {{"fk.sql", "create table p (id int primary key);\n"
                    "create table c (pid int references p deferrable initially deferred);\n"
                    "go\n"
                    "insert into c values (99);\n"
                    "go\n"
                    "insert into p values (1);\n"
                    "insert into c values (1);\n"}});

    EXPECT_EQ(BatchOnList(), 3);

    EXPECT_EQ(m_out, "fk.sql: 2 batches done, 1 failed\n"
                     "Completed: 2 batches done, 1 failed, in 1 entry; took T\n"
                     "Failed statements were logged to " +
                         m_strLog + "\n");
    EXPECT_EQ(Query("select pid from c"), (Rows{"1"}));
    EXPECT_EQ(ScratchFolder::ReadFile(m_strLog),
              "\xFF\xFE" +
                  Utf16Bytes("/* ===== File '" + m_folder.File("fk.sql") + "' ===== */\r\n") +
                  Utf16Bytes("insert into c values (99);\r\n/* ERROR: insert or update on table "
                             "\"c\" violates foreign key constraint \"c_pid_fkey\" DETAIL: Key "
                             "(pid)=(99) is not present in table \"p\".,23503,110 */\r\n"));
}

// A batch that ends its own session: the run stops at once with that batch logged once, the
// script's row says so with its counts, the last entry is listed as not run, and the batch
// mode names the server's text and exits 1: the run stopped before its end.
TEST_F(BatchPgTest, ALostConnectionStopsTheRunAndExitsOne) {
    // The second batch of two.sql ends its own backend. Batch 3 of two.sql and all of three.sql
    // are then not run, and the status is 1.
    WriteScriptList(m_folder,
                    {{"one.sql", "create table t (a int);\ngo\ninsert into t values (1);\n"},
                     {"two.sql", "insert into t values (2);\ngo\n"
                                 "SELECT pg_terminate_backend(pg_backend_pid());\ngo\n"
                                 "insert into t values (3);\ngo\n"},
                     {"three.sql", "insert into t values (4);\n"}});

    EXPECT_EQ(BatchOnList(), 1);

    EXPECT_EQ(m_out, "one.sql: 2 batches done, 0 failed\n"
                     "two.sql (connection lost): 1 batch done, 1 failed\n"
                     "Not run: three.sql\n"
                     "Connection lost: 3 batches done, 1 failed, in 2 entries; 1 not run; took T\n"
                     "Failed statements were logged to " +
                         m_strLog + "\n");
    // The server's message is on a line of its own after whatever came before on standard error,
    // hence the leading newline in the search.
    EXPECT_NE(m_err.find("\nodbcrun: connection lost: FATAL: terminating connection due to "
                         "administrator command"),
              std::string::npos)
        << m_err;
    EXPECT_EQ(Query("select a from t order by a"), (Rows{"1", "2"}));
    const std::string log = ScratchFolder::ReadFile(m_strLog);
    // The batch the lost connection cut short is left to --resume.
    const std::string record =
        Utf16Bytes("/* ===== Left to --resume: connection lost; not rerun from this log ===== "
                   "*/\r\n-- SELECT pg_terminate_backend(pg_backend_pid());\r\n/* ");
    // The log must begin with the byte order mark, two.sql's header and the record that leaves the
    // cut-short batch to --resume. In that record the statement is commented out with "--" so that
    // rerunning the log does not send it.
    EXPECT_EQ(
        log.rfind("\xFF\xFE" +
                      Utf16Bytes("/* ===== File '" + m_folder.File("two.sql") + "' ===== */\r\n") +
                      record,
                  0),
        0u);
    // A second search from just past the first match proves the record is written exactly once.
    EXPECT_EQ(log.find(record, log.find(record) + 1), std::string::npos) << "logged once";
    // Batch 3 of two.sql was never sent, so it is neither in the table nor in the log.
    EXPECT_EQ(log.find(Utf16Bytes("insert into t values (3)")), std::string::npos);
}

// A list file named by a relative path, the way people type it: the batch mode makes it
// full and plain first ("." and ".." taken out), so the log's headers and the BULK INSERT
// name full paths, which a server can open. The same holds for a single script named relatively.
TEST_F(BatchPgTest, ARelativeListPathGivesFullPathsToTheLogAndTheServer) {
    // bad.sql fails on a missing table and order_lines.bcp fails as every BULK INSERT does here.
    // The log then has both a header path and a BULK INSERT path to check.
    WriteScriptList(
        m_folder, {{"bad.sql", "insert into nosuch values (1);\n"}, {"order_lines.bcp", "1\tx\n"}});
    const std::string folder = std::filesystem::path(m_folder.Folder()).filename().string();
    const auto saved = std::filesystem::current_path();
    // The three runs below go from the scratch folder's parent. The list path winds through "./"
    // and "folder/../folder/./", which the batch mode must reduce to m_folder's full path.
    std::filesystem::current_path(std::filesystem::path(m_folder.Folder()).parent_path());
    const int status = Batch({"--connect", m_strConnect, "--error-log", m_strLog,
                              "./" + folder + "/../" + folder + "/./scripts.txt"});
    const std::string runOut = m_out;
    // The dry run needs no connection and prints each entry's statement under a "-- name" line,
    // followed by GO.
    const int dryStatus = Batch({"--dry-run", folder + "/scripts.txt"});
    const std::string dryOut = m_out;
    const int singleStatus =
        Batch({"--connect", m_strConnect, "--error-log", "", folder + "/bad.sql"});
    std::filesystem::current_path(saved);

    const std::string bulk =
        "BULK INSERT dbo.[order_lines]\r\n FROM '" + m_folder.File("order_lines.bcp") + kBulkTail;
    EXPECT_EQ(status, 3);
    const std::string log = ScratchFolder::ReadFile(m_strLog);
    EXPECT_NE(log.find(Utf16Bytes("/* ===== File '" + m_folder.File("bad.sql") + "' ===== */\r\n")),
              std::string::npos);
    EXPECT_NE(log.find(Utf16Bytes(bulk + "\r\n/* ")), std::string::npos);
    EXPECT_NE(runOut.find("bad.sql: 0 batches done, 1 failed\n"), std::string::npos) << runOut;

    EXPECT_EQ(dryStatus, 0);
    std::string shownBulk = bulk;
    // The dry run shows the statement with LF line ends, so each CR before an LF is erased. The
    // search restarts from the start each time, and it ends once no CRLF is left.
    for (size_t at; (at = shownBulk.find("\r\n")) != std::string::npos;)
        shownBulk.erase(at, 1);
    EXPECT_NE(dryOut.find("-- order_lines.bcp\n" + shownBulk + "\nGO\n"), std::string::npos)
        << dryOut;

    EXPECT_EQ(singleStatus, 3);
    EXPECT_EQ(m_out.rfind(m_folder.File("bad.sql") + ": 0 batches done, 1 failed\n", 0), 0u)
        << m_out;
}

// Names from an old system: a list file that starts with a UTF-8 mark and names a script
// in ISO 8859-1, and a single script named so on the command line. Each file is found by
// its bytes and shown as "café.sql".
TEST_F(BatchPgTest, NamesThatAreNotUtf8AreFoundByTheirBytes) {
    // The list starts with the UTF-8 byte order mark, and the name holds the single byte E9. The
    // file is created under those same bytes, so it is found only if the name is used as raw
    // bytes.
    m_folder.Write("scripts.txt", "\xEF\xBB\xBF"
                                  "caf\xE9.sql\r\n");
    m_folder.Write("caf\xE9.sql", "create table t (a int);\ngo\ninsert into t values (1);\n");
    m_folder.Write("bad\xE9.sql", "insert into nosuch values (1);\n");

    EXPECT_EQ(BatchOnList(), 0) << m_out << m_err;
    // On output the name appears as UTF-8, with C3 A9 in place of E9.
    EXPECT_EQ(m_out, "caf\xC3\xA9.sql: 2 batches done, 0 failed\n"
                     "Completed: 2 batches done, 0 failed, in 1 entry; took T\n");
    EXPECT_EQ(Query("select a from t"), (Rows{"1"}));

    EXPECT_EQ(
        Batch({"--connect", m_strConnect, "--error-log", m_strLog, m_folder.File("bad\xE9.sql")}),
        3);
    // A single script named on the command line is shown by its full path, with only the last part
    // converted to UTF-8.
    const std::string shown = m_folder.Folder() + "/bad\xC3\xA9.sql";
    EXPECT_EQ(m_out.rfind(shown + ": 0 batches done, 1 failed\n", 0), 0u) << m_out;
    EXPECT_NE(ScratchFolder::ReadFile(m_strLog).find(
                  Utf16Bytes("/* ===== File '" + shown + "' ===== */")),
              std::string::npos);
}

// The server quotes a name holding "*/" in its message: the log writes it "* /", so the
// message stays inside its comment and the log can be run again as it is.
TEST_F(BatchPgTest, AServerMessageQuotingTheCommentEndStaysAComment) {
    WriteScriptList(m_folder, {{"bad.sql", "select * from \"a*/b\";\n"}});
    EXPECT_EQ(BatchOnList(), 3);
    const std::string log = ScratchFolder::ReadFile(m_strLog);
    const std::string statement = Utf16Bytes("select * from \"a*/b\";\r\n");
    const std::string message = Utf16Bytes("/* ERROR: relation \"a* /b\" does not exist");
    EXPECT_NE(log.find(statement + message), std::string::npos);
    // The one "*/" after the statement is the one that closes its message.
    const size_t after = log.find(statement) + statement.size();
    EXPECT_EQ(log.find(Utf16Bytes("*/"), after), log.size() - Utf16Bytes("*/\r\n").size());
}

namespace {

// Runs the program with its standard output a pipe nobody reads any more, its standard
// error into errFile, and SIGPIPE at its default; its exit status, or -1 when it did not
// end within a minute (it is then killed).
int RunWithClosedOutput(const std::vector<std::string>& args, const std::string& errFile) {
    int fds[2];
    if (pipe(fds) != 0)
        return -1;
    // The read end is closed before the spawn, so the child's first write to standard output hits
    // a pipe with no reader.
    close(fds[0]);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // The write end becomes the child's standard output, and then its original descriptor is
    // closed in the child.
    posix_spawn_file_actions_adddup2(&actions, fds[1], STDOUT_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, errFile.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0600);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t pipeSignal;
    sigemptyset(&pipeSignal);
    sigaddset(&pipeSignal, SIGPIPE);
    // The child starts with SIGPIPE at its default whatever this process set. A program that did
    // not handle it would die, giving 128 plus the signal number instead of 1.
    posix_spawnattr_setsigdefault(&attributes, &pipeSignal);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF);
    std::vector<char*> argv{const_cast<char*>(ODBCRUN_PROGRAM)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    pid_t pid = -1;
    const int started =
        posix_spawn(&pid, ODBCRUN_PROGRAM, &actions, &attributes, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    // Closing the parent's copy leaves the child as the only holder of the write end.
    close(fds[1]);
    if (started != 0)
        return -1;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::minutes(1);
    int status = 0;
    // Polls every 10 ms without blocking. After a minute it kills the child, reaps it so that no
    // zombie is left, and returns -1.
    while (waitpid(pid, &status, WNOHANG) == 0) {
        if (std::chrono::steady_clock::now() > deadline) {
            kill(pid, SIGKILL);
            waitpid(pid, &status, 0);
            return -1;
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    // Shell convention: the exit code for a normal exit, else 128 plus the number of the signal
    // that ended it.
    return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
}

} // namespace

// A reader that went away (`| head`) does not end the program by SIGPIPE: the run stops
// after the statement in progress, says why, and exits 1.
TEST_F(BatchPgTest, AClosedOutputStopsAfterTheStatementInProgress) {
    // Three batches over two entries. Only a.sql's row 1 may be committed; b.sql's insert must
    // never be sent once the output has been found closed.
    WriteScriptList(m_folder,
                    {{"a.sql", "create table t (a int);\ngo\ninsert into t values (1);\n"},
                     {"b.sql", "insert into t values (2);\n"}});
    const std::string errFile = m_folder.File("err.txt");
    EXPECT_EQ(RunWithClosedOutput({"--batch", "--connect", m_strConnect, "--error-log", m_strLog,
                                   m_folder.File("scripts.txt")},
                                  errFile),
              1);
    const std::string err = ScratchFolder::ReadFile(errFile);
    EXPECT_NE(err.find("odbcrun: the output was closed; the run stopped after the statement in "
                       "progress\n"),
              std::string::npos)
        << err;
    EXPECT_EQ(Query("select a from t order by a"), (Rows{"1"}));
    // The journal records the stop with "end stopped", unlike a finished run.
    EXPECT_NE(ScratchFolder::ReadFile(m_folder.File("scripts.txt.journal")).find("end stopped"),
              std::string::npos);
}
