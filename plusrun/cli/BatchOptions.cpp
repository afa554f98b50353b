#include "plusrun/cli/BatchOptions.h"

#include "common/core/OptionParser.h"

#include <algorithm>

namespace plusrun {

const char* const kBatchUsage =
    "usage: plusrun --batch --database NAME [--user NAME --password-env VAR]\n"
    "               [--client-dir DIR] [--from SCRIPT | --resume] FOLDER\n"
    "       plusrun --help | --version\n"
    "\n"
    "Runs the SQL scripts that FOLDER/COMMIT_ALL.bat names through SQL*Plus against the\n"
    "Oracle database NAME, as the wizard does, without the wizard: the first script tests\n"
    "the connection, the others follow in order, and every SQL*Plus output goes to\n"
    "FOLDER/plusrun.log and, line by line, to standard output.\n"
    "\n"
    "  --database NAME      the database (connect identifier)\n"
    "  --user NAME          log on as NAME; without it, OS authentication\n"
    "  --password-env VAR   with --user: the password is the value of the environment\n"
    "                       variable VAR (never an argument)\n"
    "  --client-dir DIR     the folder holding sqlplus or plus80; without it, ORACLE_HOME\n"
    "                       or the first home in /etc/oratab, followed by /bin\n"
    "  --from SCRIPT        start at SCRIPT (its path, or its name below FOLDER): it is\n"
    "                       the connection test, and the scripts before it are skipped\n"
    "  --resume             start at the script where the last run recorded in\n"
    "                       FOLDER/plusrun.log stopped (a script that stopped runs again\n"
    "                       from its start); the scripts before it are skipped\n"
    "  With --from or --resume the skipped scripts are printed first, and plusrun.log\n"
    "  is added to rather than emptied.\n"
    "\n"
    "Ctrl-C stops the run after the script in progress; so does a closed output.\n"
    "A second Ctrl-C, or SIGTERM, stops it at once: SQL*Plus and what it started are\n"
    "killed, and the log keeps what SQL*Plus printed and says it was killed.\n"
    "Exit status: 0 all scripts ran cleanly; 1 the run stopped (a recognised Oracle\n"
    "error, a script SQL*Plus could not open, SQL*Plus killed or not started, a log that\n"
    "could not be written, a closed output); 2 nothing ran (wrong arguments, no client,\n"
    "no log, no scripts, a called batch file missing, a failed connection test, a\n"
    "--from script not in the list, nothing to --resume); 3 all\n"
    "scripts ran but their output held Oracle error lines (ORA-, SP2-, PLS-, TNS-, IMP-,\n"
    "EXP-); 130 stopped by Ctrl-C; 143 stopped by SIGTERM.\n";

bool IsBatchCommandLine(const std::vector<std::string>& args) {
    return !args.empty() &&
           (args.front() == "--batch" || args.front() == "--help" || args.front() == "--version");
}

namespace {

using common::Option;

auto Store(std::optional<std::string>& field) {
    return [&field](const std::string& value, std::string&) {
        field = value;
        return true;
    };
}

std::vector<Option> OptionTable(BatchOptions& o, std::optional<std::string>& database) {
    return {
        {"--database", Option::VALUE, Option::ONCE, Store(database)},
        {"--user", Option::VALUE, Option::ONCE, Store(o.m_user)},
        {"--password-env", Option::VALUE, Option::ONCE, Store(o.m_passwordEnv)},
        {"--client-dir", Option::VALUE, Option::ONCE, Store(o.m_clientDir)},
        {"--from", Option::VALUE, Option::ONCE, Store(o.m_from)},
        {"--resume", Option::FLAG, Option::LAST_WINS,
         [&o](const std::string&, std::string&) {
             o.m_bResume = true;
             return true;
         }},
        // Found before the table is read; here only as "--help=...".
        {"--help", Option::FLAG, Option::LAST_WINS, nullptr},
        {"--password", Option::FLAG, Option::LAST_WINS, nullptr,
         "the password is never an argument; name the environment variable that holds it "
         "with --password-env"},
    };
}

// Rules between the options and the folder, once all are read.
bool CheckCombinations(const BatchOptions& o, const std::optional<std::string>& database,
                       const std::vector<std::string>& operands, std::string& strError) {
    if (!database) {
        strError = "--database is missing";
        return false;
    }
    if (operands.empty()) {
        strError = "the scripts folder is missing";
        return false;
    }
    if (operands.size() > 1) {
        strError = "one scripts folder only (" + operands[0] + ", " + operands[1] + ")";
        return false;
    }
    if (o.m_user && !o.m_passwordEnv) {
        strError = "--user needs --password-env";
        return false;
    }
    if (o.m_from && o.m_bResume) {
        strError = "--from and --resume exclude each other";
        return false;
    }
    if (o.m_passwordEnv && !o.m_user) {
        strError = "--password-env goes with --user";
        return false;
    }
    return true;
}

} // namespace

bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& strError) {
    // Help is given whatever else the command line holds.
    if (std::find(args.begin(), args.end(), "--help") != args.end()) {
        options.m_action = BatchOptions::HELP;
        return true;
    }
    if (!args.empty() && args.front() == "--version") {
        options.m_action = BatchOptions::VERSION;
        return true;
    }
    if (args.empty() || args.front() != "--batch") {
        strError = "the batch mode starts with --batch";
        return false;
    }
    std::optional<std::string> database;
    std::vector<std::string> operands;
    const std::vector<std::string> rest(args.begin() + 1, args.end());
    if (!common::ParseOptions(rest, OptionTable(options, database),
                              common::OptionRules{.bSingleDashIsOption = true}, operands,
                              strError) ||
        !CheckCombinations(options, database, operands, strError)) {
        return false;
    }
    options.m_strDatabase = *database;
    options.m_strFolder = operands[0];
    return true;
}

} // namespace plusrun
