/*
 * Reads the batch mode's command line into BatchOptions. ParseBatchOptions resets the options and
 * parses the words against a table of actions, which fill the options and a Given record. It then
 * checks the rules between options. Help and version skip every check. Otherwise --batch must
 * appear, the rerun rules or the load rules apply depending on whether --rerun-log was given, and
 * the connection and database rules come last. Each check stops at the first broken rule, with the
 * message for the user in error. BatchUsage returns the help text.
 */
#include "odbcrun/cli/BatchOptions.h"

#include "common/core/OptionActions.h"
#include "odbcrun/core/journal/TableJournal.h"

namespace odbcrun {

namespace {

using common::FlagSetting;
using common::Option;
using common::RaiseFlag;
using common::StoreValue;

bool TakeSeconds(const char* option, const std::string& value, unsigned long& seconds,
                 std::string& error) {
    // Only one to nine digits pass, so std::stoul can't throw and the value fits even a 32-bit
    // unsigned long. 999999999 is the largest accepted value; "", "-1", "1.5" and "1e3" are
    // refused.
    if (value.empty() || value.find_first_not_of("0123456789") != std::string::npos ||
        value.size() > 9) {
        error = std::string(option) + " needs a whole number of seconds";
        return false;
    }
    // Leading zeros are accepted, so "007" gives 7.
    seconds = std::stoul(value);
    return true;
}

// Which of the options whose default can't tell were given.
struct Given {
    // Set only by the options' own actions. A flag records that its option appeared, even with an
    // empty value, which the stored string alone can't show.
    bool server = false, dataFile = false, logFile = false;
};

// Stores the value and notes that the option was given.
auto StoreGiven(std::string& field, bool& given) {
    // The action keeps references to field and given, so both must outlive the option table. field
    // lies in the options, and given is a local of ParseBatchOptions that lasts through the parse.
    return [&field, &given](const std::string& value, std::string&) {
        field = value;
        given = true;
        return true;
    };
}

// The actions capture o and given by reference and write into them while ParseOptions walks the
// arguments. Every entry here uses LAST_WINS. Entries built with FlagSetting set one shared field,
// m_action or m_verbosity, to their own value.
std::vector<Option> OptionTable(BatchOptions& o, Given& given) {
    return {
        {"--batch", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bBatch)},
        FlagSetting("--help", "-h", o.m_action, BatchOptions::ACTION_HELP),
        FlagSetting("--version", "-V", o.m_action, BatchOptions::ACTION_VERSION),
        FlagSetting("--quiet", "-q", o.m_verbosity, BatchOptions::VERBOSITY_QUIET),
        FlagSetting("--verbose", "-v", o.m_verbosity, BatchOptions::VERBOSITY_VERBOSE),
        {"--server", Option::VALUE, Option::LAST_WINS, StoreGiven(o.m_strServer, given.server)},
        {"--user", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strUser)},
        {"--password-env", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strPasswordEnv)},
        {"--connect", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strConnect)},
        {"--database", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strDatabase)},
        {"--create-database", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strCreateDatabase)},
        {"--data-file", Option::VALUE, Option::LAST_WINS,
         StoreGiven(o.m_strDataFile, given.dataFile)},
        {"--log-file", Option::VALUE, Option::LAST_WINS, StoreGiven(o.m_strLogFile, given.logFile)},
        {"--error-log", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strErrorLog)},
        {"--stop-on-error", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bStopOnError)},
        {"--merge-inserts", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bMergeInserts)},
        {"--statement-timeout", Option::VALUE, Option::LAST_WINS,
         [&o](const std::string& v, std::string& error) {
             // The text is stored before it is checked, so it stays in the options as given even
             // when TakeSeconds refuses it.
             o.m_strStatementTimeout = v;
             return TakeSeconds("--statement-timeout", v, o.m_nStatementTimeout, error);
         }},
        {"--login-timeout", Option::VALUE, Option::LAST_WINS,
         [&o](const std::string& v, std::string& error) {
             // Checked the same way as --statement-timeout. Only the number is stored.
             return TakeSeconds("--login-timeout", v, o.m_nLoginTimeout, error);
         }},
        {"--jobs", Option::VALUE, Option::LAST_WINS,
         [&o](const std::string& v, std::string& error) {
             // At most two digits keeps std::stoi in range. "08" gives 8, while "100" fails the
             // length test and "0" fails the range test.
             const bool whole = !v.empty() && v.size() <= 2 &&
                                v.find_first_not_of("0123456789") == std::string::npos;
             // A value that isn't a number becomes 0, which the range test then refuses with the
             // same message as an out-of-range value.
             o.m_nJobs = whole ? std::stoi(v) : 0;
             if (o.m_nJobs < 1 || o.m_nJobs > kMaxJobs)
                 error = "--jobs needs a whole number from 1 to " + std::to_string(kMaxJobs);
             return o.m_nJobs >= 1 && o.m_nJobs <= kMaxJobs;
         }},
        {"--dry-run", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bDryRun)},
        {"--resume", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bResume)},
        {"--restart", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bRestart)},
        {"--in-doubt", Option::VALUE, Option::LAST_WINS,
         [&o](const std::string& v, std::string& error) {
             o.m_strInDoubt = v;
             // Only the exact words pass, so "Skip" or "resend " is refused. The value is stored
             // before the check either way.
             if (v != "resend" && v != "skip")
                 error = "--in-doubt takes resend or skip";
             return v == "resend" || v == "skip";
         }},
        {"--journal-table", Option::VALUE, Option::LAST_WINS, StoreValue(o.m_strJournalTable)},
        {"--no-journal", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bNoJournal)},
        {"--no-journal-table", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bNoJournalTable)},
        {"--keep-journal-table", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bKeepJournalTable)},
        {"--rerun-log", Option::VALUE, Option::LAST_WINS,
         [&o](const std::string& v, std::string& error) {
             o.m_strRerunLog = v;
             // An empty path must be refused here, because ParseBatchOptions tells a rerun from a
             // load by whether this path is non-empty.
             if (v.empty())
                 error = "--rerun-log needs the path of an error log";
             return !v.empty();
         }},
    };
}

// Rules between options, checked once all are read.
bool CheckCombinations(const BatchOptions& o, const Given& given, std::string& error) {
    // The server is tested through given, not through its value, because the stored value can't
    // show whether --server was typed. The user and password variable are optional, so setting
    // them at all counts.
    if (o.m_strConnect && (given.server || o.m_strUser || o.m_strPasswordEnv)) {
        error = "--connect replaces --server, --user and --password-env; give only one way "
                "to connect";
        return false;
    }
    // The password variable is only read for a login, so without --user it would be silently
    // ignored.
    if (o.m_strPasswordEnv && !o.m_strUser) {
        error = "--password-env needs --user";
        return false;
    }
    // "--password-env=" sets an empty name. That differs from leaving the option out, and it is
    // refused.
    if (o.m_strPasswordEnv && o.m_strPasswordEnv->empty()) {
        error = "--password-env needs the name of an environment variable";
        return false;
    }
    if (o.m_strDatabase && o.m_strCreateDatabase) {
        error = "give either --database or --create-database, not both";
        return false;
    }
    // "--database=" leaves the option set but empty, and it is refused just like the create case
    // below.
    if (o.m_strDatabase && o.m_strDatabase->empty()) {
        error = "--database needs a name";
        return false;
    }
    if (o.m_strCreateDatabase) {
        if (o.m_strCreateDatabase->empty()) {
            error = "--create-database needs a name";
            return false;
        }
        // The file paths are tested by value: an option left out or given as '' fails alike.
        if (o.m_strDataFile.empty() || o.m_strLogFile.empty()) {
            error = "--create-database needs --data-file PATH and --log-file PATH";
            return false;
        }
    } else if (given.dataFile || given.logFile) {
        // Without --create-database, giving either file option is refused even with an empty
        // value, which is why given is tested here and not the strings.
        error = "--data-file and --log-file belong to --create-database";
        return false;
    }
    return true;
}

// What a load needs beyond the connection: one list file, and a journal for what uses it.
bool CheckLoad(BatchOptions& o, const std::vector<std::string>& operands, std::string& error) {
    // Exactly one operand must be given. With two or more, the message names the second,
    // operands[1].
    if (operands.size() != 1) {
        error = operands.empty() ? "no list file given"
                                 : "more than one list file given: " + operands[1];
        return false;
    }
    o.m_strList = operands[0];
    // The journal table counts as asked for only when its name is non-empty, so --journal-table ''
    // passes here.
    if ((o.m_bResume || !o.m_strJournalTable.empty()) && (o.m_bNoJournal || o.m_bDryRun)) {
        error = "--resume and --journal-table need the journal; drop --no-journal and --dry-run";
        return false;
    }
    // --resume and --restart are flags, so both can appear on one line. Here they are refused
    // together.
    if (o.m_bResume && o.m_bRestart) {
        error = "give either --resume or --restart, not both";
        return false;
    }
    // --in-doubt's value was checked when it was read, so only its pairing with --resume is left
    // to check here.
    if (!o.m_strInDoubt.empty() && !o.m_bResume) {
        error = "--in-doubt belongs to --resume";
        return false;
    }
    // --keep-journal-table is a flag, so giving it is enough to clash.
    if (o.m_bNoJournalTable && (!o.m_strJournalTable.empty() || o.m_bKeepJournalTable)) {
        error = "--no-journal-table can't be combined with --journal-table or "
                "--keep-journal-table";
        return false;
    }
    // The name is checked only when given, so the value passed on is either empty or accepted by
    // IsPlainTableName.
    if (!o.m_strJournalTable.empty() && !IsPlainTableName(o.m_strJournalTable)) {
        error = "--journal-table takes a plain name: letters, digits and '_', not starting with "
                "a digit, optionally after a schema name and '.'";
        return false;
    }
    return true;
}

// A rerun takes the log in place of the list and keeps no journal.
bool CheckRerun(const BatchOptions& o, const std::vector<std::string>& operands,
                std::string& error) {
    // Even one operand is refused, and the message names it, since the log takes the list's place.
    if (!operands.empty()) {
        error = "--rerun-log takes the log in place of a list file: " + operands[0];
        return false;
    }
    // --no-journal, --jobs and --merge-inserts are not among the options refused here.
    if (o.m_bResume || o.m_bRestart || o.m_bDryRun || !o.m_strJournalTable.empty() ||
        o.m_bNoJournalTable || o.m_bKeepJournalTable) {
        error = "--rerun-log can't be combined with --resume, --restart, --dry-run or "
                "the journal table's options";
        return false;
    }
    return true;
}

} // namespace

bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& error) {
    // Reset first, so the defaults apply to anything the line doesn't set, even when options held
    // earlier values.
    options = BatchOptions{};
    Given given;
    std::vector<std::string> operands;
    if (!common::ParseOptions(args, OptionTable(options, given),
                              common::OptionRules{.bSingleDashIsOption = true}, operands, error)) {
        return false;
    }
    // --help or --version returns here, before any other rule is checked, so either one works
    // without --batch and beside any other option.
    if (options.m_action != BatchOptions::ACTION_RUN) {
        return true;
    }
    // --batch is a flag, so its position doesn't matter; it can only be tested once the whole line
    // is read.
    if (!options.m_bBatch) {
        error = "the options other than --help and --version go with --batch";
        return false;
    }
    const bool rerun = !options.m_strRerunLog.empty();
    // Only one of the two rule sets runs. CheckCombinations applies to both and runs last, so an
    // operand or journal mistake is reported before a connection or database one.
    if (rerun ? !CheckRerun(options, operands, error) : !CheckLoad(options, operands, error)) {
        return false;
    }
    return CheckCombinations(options, given, error);
}

const char* BatchUsage() {
    // The text lists the options, defaults and statuses that the table and the other files
    // implement. It is a plain string, so any change to them must be made here by hand.
    return R"(Usage: odbcrun --batch [options] LIST
       odbcrun --batch [connection options] --rerun-log PATH
       odbcrun -h | --help | -V | --version

Loads the scripts and data files named in the list file LIST (scripts.txt), or the single
script LIST ending in "sql", into a SQL Server database through ODBC, without the wizard.
Every script runs batch by batch (batches end at lines reading "go"), with a commit after
each batch. Failed batches are counted and appended to the error log, and each one is
told on standard error with its entry, its first line and the server's message. --batch
may stand anywhere on the line; a value follows its option as the next word or after
"=" (--server=db1).

Connection (the driver registered as "SQL Server"):
  --server NAME            server to connect to (default localhost), trusted login
  --user NAME              log in with SQL Server authentication as NAME
  --password-env VAR       read the password from the environment variable VAR; without
                           it from ODBCRUN_PASSWORD when that is set, else it is asked
                           for when standard input is a terminal. An empty password is
                           refused
  --connect STRING         use this whole ODBC connection string instead of --server and
                           --user (a DSN, another driver)
  --login-timeout SECONDS  give up connecting when the server has not answered within
                           SECONDS (default 15); 0 waits as long as it takes

Target database (without these the connection's default database):
  --database NAME          use the existing database NAME
  --create-database NAME   create the database NAME, then use it; needs
    --data-file PATH       the data file and
    --log-file PATH        the log file, as paths on the server's machine

Run:
  --error-log PATH         append failed statements to PATH (default qld_error.log);
                           an empty PATH writes no log
  --stop-on-error          stop after the first failed statement
  --merge-inserts          send runs of single-row INSERTs into one table as INSERTs
                           of many rows, which the server loads faster; a batch that
                           then fails is rolled back and sent again as written. Not
                           for tables whose triggers expect one row per statement
  --statement-timeout SECONDS
                           give up a statement that runs longer than SECONDS (the
                           driver's query timeout); it fails and is logged; 0 (the
                           default) sets no limit
  --jobs N                 load consecutive data entries (data files, and scripts of
                           nothing but INSERT ... VALUES and session SET statements) at
                           the same time on up to N connections (1 to 16, default 1),
                           each set up like the first; every other entry waits for all
                           before it and runs alone. A row a foreign key refused, or a
                           deadlock victim, is sent again alone once the entries beside
                           it have ended
  --dry-run                connect to nothing; print every statement as it would be
                           sent, each followed by a line GO
  -q, --quiet              tell no failed statement on standard error
  -v, --verbose            tell each failed statement whole on standard error
  -h, --help, -V, --version
                           print this text or the version, and exit

Journal (LIST.journal beside the list file, a line per committed batch, and a record of
each batch in the table odbcrun_journal of the target database, written inside the
batch's own transaction, so that no batch is repeated or skipped even when the program
is killed between a commit and its line in the journal file; the table is created on
first use and dropped when a run completes):
  --resume                 go on where the last run of LIST stopped: entries it loaded
                           show "Already loaded: <entry>", and the batches it committed
                           of the script it stopped in are read but not sent. Refused
                           (status 2) when that run loaded into another server or
                           database or the script changed since
  --restart                load LIST from its start even where its journal tells of a
                           load of it into the same database that stopped part-way or
                           completed (a plain run refuses both, status 2)
  --in-doubt resend|skip   with --resume, when the run stopped while a batch's commit was
                           unanswered and no journal table tells whether it was
                           committed (--no-journal-table): send that batch again, or take
                           it as committed; without it such a resume is refused
  --journal-table NAME     record the batches in the table NAME instead; give it again
                           with --resume. NAME is letters, digits and '_', not starting
                           with a digit, or SCHEMA.NAME
  --keep-journal-table     leave a completed run's records in the table
  --no-journal-table       keep only the journal file
  --no-journal             keep no journal

Rerunning the error log:
  --rerun-log PATH         in place of LIST: run every statement of the error log PATH
                           (as repaired in an editor, UTF-16 or UTF-8) as its own batch
                           with its commit; the log then keeps only those still failing,
                           with their new messages, and the old log is kept as PATH.1
                           (PATH.2 ... when that is taken) before the first statement.
                           Each record is marked in the table odbcrun_rerun_journal
                           inside its own transaction, so a rerun stopped at any point
                           goes on when run again and sends no record twice. Batches a
                           lost connection or a cancel cut short are left to --resume.
                           Status 0 when the log is empty afterwards, else 3; 2 when
                           it can't be read or rewritten, 1 when it stopped part-way

Output: one line per entry ("<entry>: <n> batches done, <m> failed", "File not found:
'<entry>'", "Could not open: <entry>", "Not a regular file: <entry>" and its kind for a
FIFO, a device or a folder, "Invalid entry: ..." for a list line longer than 32 KiB or
holding a NUL byte, "<entry> (stopped): ..." or "<entry> (connection lost): ..." for
the entry a stop cut short, "Not run: <entry>" for the entries after it), then how the
run ended ("Completed: ...", "Stopped by you: ..." after Ctrl-C, "Stopped by SIGTERM:
...", "Stopped by error: ...", "Connection lost: ...", with the time it took) and what
became of the failures in the error log (its full path, how many could not be written
to it and why, or that they were not logged), on standard output; progress (with a
rate and the time left on a terminal) and messages on standard error. The error log is
tried before anything runs. Ctrl-C stops the run after the statement being executed,
and says so at once; a second Ctrl-C, SIGTERM or SIGHUP cancels that statement (it is
logged as cancelled) and stops at once. A closed output stops the run after the
statement in progress. A relative LIST is taken from the current folder and made a full
path, so that the log and BULK INSERT name full paths.

Exit status:
  0    completed, nothing failed
  1    stopped before the end: --stop-on-error, a lost connection, a closed output
  2    did not start: usage, setup, connection, or a refused resume
  3    completed, but statements failed or entries were missing or unreadable
  129, 130, 143
       stopped by SIGHUP, Ctrl-C, SIGTERM
)";
}

} // namespace odbcrun
