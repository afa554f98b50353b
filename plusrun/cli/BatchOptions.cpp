#include "plusrun/cli/BatchOptions.h"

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
    "Exit status: 0 all scripts ran cleanly; 1 the run stopped (a recognised Oracle\n"
    "error, a script SQL*Plus could not open, SQL*Plus killed or not started, a log that\n"
    "could not be written, a closed output); 2 nothing ran (wrong arguments, no client,\n"
    "no log, no scripts, a called batch file missing, a failed connection test, a\n"
    "--from script not in the list, nothing to --resume); 3 all\n"
    "scripts ran but their output held Oracle error lines (ORA-, SP2-, PLS-, TNS-, IMP-,\n"
    "EXP-); 130 stopped by Ctrl-C.\n";

bool IsBatchCommandLine(const std::vector<std::string>& args) {
    return !args.empty() &&
           (args.front() == "--batch" || args.front() == "--help" || args.front() == "--version");
}

namespace {

bool TakeValue(const std::vector<std::string>& args, std::size_t& i,
               std::optional<std::string>& value, std::string& strError) {
    const std::string& option = args[i];
    if (i + 1 == args.size()) {
        strError = "plusrun: " + option + " needs a value";
        return false;
    }
    if (value) {
        strError = "plusrun: " + option + " is given twice";
        return false;
    }
    value = args[++i];
    return true;
}

} // namespace

bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& strError) {
    for (const std::string& arg : args) {
        if (arg == "--help") {
            options.m_action = BatchOptions::HELP;
            return true;
        }
    }
    if (!args.empty() && args.front() == "--version") {
        options.m_action = BatchOptions::VERSION;
        return true;
    }
    if (args.empty() || args.front() != "--batch") {
        strError = "plusrun: the batch mode starts with --batch";
        return false;
    }
    std::optional<std::string> database;
    std::optional<std::string> folder;
    bool bOptionsEnded = false;
    for (std::size_t i = 1; i < args.size(); ++i) {
        const std::string& arg = args[i];
        bool bTaken = true;
        if (bOptionsEnded || arg.empty() || arg[0] != '-' || arg == "-") {
            if (folder) {
                strError = "plusrun: one scripts folder only (" + *folder + ", " + arg + ")";
                return false;
            }
            folder = arg;
        } else if (arg == "--") {
            bOptionsEnded = true;
        } else if (arg == "--database") {
            bTaken = TakeValue(args, i, database, strError);
        } else if (arg == "--user") {
            bTaken = TakeValue(args, i, options.m_user, strError);
        } else if (arg == "--password-env") {
            bTaken = TakeValue(args, i, options.m_passwordEnv, strError);
        } else if (arg == "--client-dir") {
            bTaken = TakeValue(args, i, options.m_clientDir, strError);
        } else if (arg == "--from") {
            bTaken = TakeValue(args, i, options.m_from, strError);
        } else if (arg == "--resume") {
            options.m_bResume = true;
        } else if (arg.rfind("--password", 0) == 0) {
            strError = "plusrun: the password is never an argument; name the environment "
                       "variable that holds it with --password-env";
            return false;
        } else {
            strError = "plusrun: unknown option " + arg;
            return false;
        }
        if (!bTaken)
            return false;
    }
    if (!database) {
        strError = "plusrun: --database is missing";
        return false;
    }
    if (!folder) {
        strError = "plusrun: the scripts folder is missing";
        return false;
    }
    if (options.m_user && !options.m_passwordEnv) {
        strError = "plusrun: --user needs --password-env";
        return false;
    }
    if (options.m_from && options.m_bResume) {
        strError = "plusrun: --from and --resume exclude each other";
        return false;
    }
    if (options.m_passwordEnv && !options.m_user) {
        strError = "plusrun: --password-env goes with --user";
        return false;
    }
    options.m_strDatabase = *database;
    options.m_strFolder = *folder;
    return true;
}
