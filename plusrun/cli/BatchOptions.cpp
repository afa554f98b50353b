/*
 * Parses the batch mode's command line into BatchOptions and holds the usage text.
 * ParseBatchOptions looks for help first, wherever it stands, then runs the common parser over a
 * table from OptionTable that binds each option to a field of the options or to a local database
 * value, while plain words are collected as operands. After a successful parse, a help or version
 * action returns at once. A run needs --batch, and CheckCombinations then checks the rules between
 * options before the database and folder are copied into the options.
 */
#include "plusrun/cli/BatchOptions.h"

#include "common/core/OptionActions.h"

#include <algorithm>

namespace plusrun {

// Printed as it stands for help; it ends in a newline, so the caller adds none.
const char* const kBatchUsage =
    "Usage: plusrun --batch --database NAME [--user NAME [--password-env VAR]]\n"
    "               [--client-dir DIR] [--from SCRIPT | --resume] FOLDER\n"
    "       plusrun -h | --help | -V | --version\n"
    "\n"
    "Runs the SQL scripts that FOLDER/COMMIT_ALL.bat names through SQL*Plus against the\n"
    "Oracle database NAME, as the wizard does, without the wizard: the first script tests\n"
    "the connection, the others follow in order, and every SQL*Plus output goes to\n"
    "FOLDER/plusrun.log and, line by line, to standard output; progress and messages go\n"
    "to standard error. SQL*Plus runs in the client folder. --batch may stand anywhere;\n"
    "a value follows its option as the next word or after \"=\" (--database=ORCL).\n"
    "\n"
    "  --database NAME      the database (connect identifier)\n"
    "  --user NAME          log on as NAME; without it, OS authentication\n"
    "  --password-env VAR   with --user: the password is the value of the environment\n"
    "                       variable VAR (never an argument); without it PLUSRUN_PASSWORD\n"
    "                       when set, else it is asked for on a terminal. An empty\n"
    "                       password is refused\n"
    "  --client-dir DIR     the folder holding sqlplus or plus80; without it, ORACLE_HOME\n"
    "                       or the first home in /etc/oratab, followed by /bin\n"
    "  --from SCRIPT        start at SCRIPT (its path, or its name below FOLDER): it is\n"
    "                       the connection test, and the scripts before it are skipped\n"
    "  --resume             start at the script where the last run recorded in\n"
    "                       FOLDER/plusrun.log stopped (a script that stopped runs again\n"
    "                       from its start); the scripts before it are skipped\n"
    "  -h, --help, -V, --version\n"
    "                       print this text or the version, and exit\n"
    "  A plain run keeps the previous plusrun.log as plusrun.log.1 (the one before as\n"
    "  .2, and so on, keeping 5); with --from or --resume the skipped scripts are\n"
    "  printed first, and plusrun.log is added to.\n"
    "\n"
    "Ctrl-C stops the run after the script in progress, and says so at once; so does a\n"
    "closed output. A second Ctrl-C, or SIGTERM, stops it at once: SQL*Plus and what it\n"
    "started are killed, and the log keeps what SQL*Plus printed and says it was killed.\n"
    "A connection test whose output denies the logon (ORA-01004, ORA-01005, ORA-01017,\n"
    "ORA-01045, ORA-28000, ORA-28001, ORA-12xxx) stops the run before the other scripts.\n"
    "\n"
    "Exit status:\n"
    "  0    completed, nothing failed\n"
    "  1    stopped before the end: a recognised Oracle error, a script SQL*Plus could\n"
    "       not open, SQL*Plus killed or not started, a log that could not be written,\n"
    "       a closed output\n"
    "  2    did not start: wrong arguments, no such folder, no client, no log, no\n"
    "       scripts, a called batch file missing, an empty password, a failed\n"
    "       connection test, a --from script not in the list, nothing to --resume\n"
    "  3    completed, but the output held Oracle error lines (ORA-, SP2-, PLS-, TNS-,\n"
    "       IMP-, EXP-)\n"
    "  129, 130, 143\n"
    "       stopped by SIGHUP, Ctrl-C, SIGTERM\n";

namespace {

using common::FlagSetting;
using common::Option;
using common::RaiseFlag;
using common::StoreValue;

// database is a local optional rather than m_strDatabase, so a missing --database can be told
// apart from an empty value once parsing ends.
std::vector<Option> OptionTable(BatchOptions& o, std::optional<std::string>& database) {
    // The value options are marked ONCE, while --batch and --resume are LAST_WINS; --password
    // binds no action and carries only a message pointing to --password-env.
    return {
        {"--batch", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bBatch)},
        {"--database", Option::VALUE, Option::ONCE, StoreValue(database)},
        {"--user", Option::VALUE, Option::ONCE, StoreValue(o.m_user)},
        {"--password-env", Option::VALUE, Option::ONCE, StoreValue(o.m_passwordEnv)},
        {"--client-dir", Option::VALUE, Option::ONCE, StoreValue(o.m_clientDir)},
        {"--from", Option::VALUE, Option::ONCE, StoreValue(o.m_from)},
        {"--resume", Option::FLAG, Option::LAST_WINS, RaiseFlag(o.m_bResume)},
        FlagSetting("--help", "-h", o.m_action, BatchOptions::HELP),
        FlagSetting("--version", "-V", o.m_action, BatchOptions::VERSION),
        {"--password", Option::FLAG, Option::LAST_WINS, nullptr,
         "the password is never an argument; name the environment variable that holds it "
         "with --password-env"},
    };
}

// Rules between the options and the folder, once all are read.
bool CheckCombinations(const BatchOptions& o, const std::optional<std::string>& database,
                       const std::vector<std::string>& operands, std::string& strError) {
    // The order of the checks decides which single error is reported: with neither --database nor
    // a folder, only the missing --database is named.
    if (!database) {
        strError = "--database is missing";
        return false;
    }
    if (operands.empty()) {
        strError = "the scripts folder is missing";
        return false;
    }
    // For example, --batch --database X a b gives "one scripts folder only (a, b)"; a third
    // operand is not named.
    if (operands.size() > 1) {
        strError = "one scripts folder only (" + operands[0] + ", " + operands[1] + ")";
        return false;
    }
    // --from names the start script and --resume takes it from the log, so only one of them may
    // choose where the load starts.
    if (o.m_from && o.m_bResume) {
        strError = "--from and --resume exclude each other";
        return false;
    }
    // Without --user the logon is OS authentication, which takes no password.
    if (o.m_passwordEnv && !o.m_user) {
        strError = "--password-env goes with --user";
        return false;
    }
    return true;
}

} // namespace

// Help is found by comparing whole arguments, so only an argument equal to --help or -h counts at
// this point.
bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& strError) {
    // Help is given whatever else the command line holds.
    if (std::find(args.begin(), args.end(), "--help") != args.end() ||
        std::find(args.begin(), args.end(), "-h") != args.end()) {
        // Returning here skips every other check, so an unknown option or a missing --batch beside
        // --help still gives the help.
        options.m_action = BatchOptions::HELP;
        return true;
    }
    std::optional<std::string> database;
    std::vector<std::string> operands;
    // On failure strError holds the parser's reason.
    if (!common::ParseOptions(args, OptionTable(options, database),
                              common::OptionRules{.bSingleDashIsOption = true}, operands, strError))
        return false;
    // A version action returns here without the --batch and folder checks, so plusrun -V works on
    // its own.
    if (options.m_action != BatchOptions::RUN)
        return true;
    // Options given without --batch are refused even when they are otherwise valid: --database X
    // dir fails here.
    if (!options.m_bBatch) {
        strError = "the options other than --help and --version go with --batch";
        return false;
    }
    if (!CheckCombinations(options, database, operands, strError))
        return false;
    // CheckCombinations has made sure that database is set and that there is exactly one operand.
    options.m_strDatabase = *database;
    options.m_strFolder = operands[0];
    return true;
}

} // namespace plusrun
