#include "odbcrun/cli/BatchOptions.h"

#include <map>

namespace {

// Options that take a value, and where the value goes.
std::optional<std::string>* OptionalValueOf(BatchOptions& o, const std::string& name) {
    static const std::map<std::string, std::optional<std::string> BatchOptions::*> table = {
        {"--user", &BatchOptions::m_strUser},
        {"--password-env", &BatchOptions::m_strPasswordEnv},
        {"--connect", &BatchOptions::m_strConnect},
        {"--database", &BatchOptions::m_strDatabase},
        {"--create-database", &BatchOptions::m_strCreateDatabase},
    };
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &(o.*(it->second));
}

std::string* PlainValueOf(BatchOptions& o, const std::string& name) {
    static const std::map<std::string, std::string BatchOptions::*> table = {
        {"--server", &BatchOptions::m_strServer},
        {"--data-file", &BatchOptions::m_strDataFile},
        {"--log-file", &BatchOptions::m_strLogFile},
        {"--error-log", &BatchOptions::m_strErrorLog},
    };
    const auto it = table.find(name);
    return it == table.end() ? nullptr : &(o.*(it->second));
}

// Rules between options, checked once all are read.
bool CheckCombinations(const BatchOptions& o, bool serverGiven, bool dataFileGiven,
                       bool logFileGiven, std::string& error) {
    if (o.m_strConnect && (serverGiven || o.m_strUser || o.m_strPasswordEnv)) {
        error = "--connect replaces --server, --user and --password-env; give only one way "
                "to connect";
        return false;
    }
    if (o.m_strPasswordEnv && !o.m_strUser) {
        error = "--password-env needs --user";
        return false;
    }
    if (o.m_strPasswordEnv && o.m_strPasswordEnv->empty()) {
        error = "--password-env needs the name of an environment variable";
        return false;
    }
    if (o.m_strDatabase && o.m_strCreateDatabase) {
        error = "give either --database or --create-database, not both";
        return false;
    }
    if (o.m_strDatabase && o.m_strDatabase->empty()) {
        error = "--database needs a name";
        return false;
    }
    if (o.m_strCreateDatabase) {
        if (o.m_strCreateDatabase->empty()) {
            error = "--create-database needs a name";
            return false;
        }
        if (o.m_strDataFile.empty() || o.m_strLogFile.empty()) {
            error = "--create-database needs --data-file PATH and --log-file PATH";
            return false;
        }
    } else if (dataFileGiven || logFileGiven) {
        error = "--data-file and --log-file belong to --create-database";
        return false;
    }
    return true;
}

} // namespace

bool ParseBatchOptions(const std::vector<std::string>& args, BatchOptions& options,
                       std::string& error) {
    options = BatchOptions{};
    bool serverGiven = false, dataFileGiven = false, logFileGiven = false;
    std::vector<std::string> operands;
    bool optionsEnded = false;
    for (size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (optionsEnded || arg.size() < 2 || arg.compare(0, 2, "--") != 0) {
            operands.push_back(arg);
            continue;
        }
        if (arg == "--") {
            optionsEnded = true;
            continue;
        }
        const size_t eq = arg.find('=');
        const std::string name = arg.substr(0, eq);
        if (name == "--batch" || name == "--help" || name == "--version" ||
            name == "--stop-on-error" || name == "--dry-run") {
            if (eq != std::string::npos) {
                error = name + " takes no value";
                return false;
            }
            if (name == "--help") {
                options.m_action = BatchOptions::ACTION_HELP;
            } else if (name == "--version") {
                options.m_action = BatchOptions::ACTION_VERSION;
            } else if (name == "--stop-on-error") {
                options.m_bStopOnError = true;
            } else if (name == "--dry-run") {
                options.m_bDryRun = true;
            }
            continue;
        }
        std::optional<std::string>* optional = OptionalValueOf(options, name);
        std::string* plain = optional ? nullptr : PlainValueOf(options, name);
        if (!optional && !plain) {
            error = "unknown option " + name;
            return false;
        }
        std::string value;
        if (eq != std::string::npos) {
            value = arg.substr(eq + 1);
        } else if (i + 1 < args.size()) {
            value = args[++i];
        } else {
            error = name + " needs a value";
            return false;
        }
        if (optional) {
            *optional = value;
        } else {
            *plain = value;
        }
        serverGiven |= name == "--server";
        dataFileGiven |= name == "--data-file";
        logFileGiven |= name == "--log-file";
    }
    if (options.m_action != BatchOptions::ACTION_RUN) {
        return true;
    }
    if (operands.size() != 1) {
        error = operands.empty() ? "no list file given"
                                 : "more than one list file given: " + operands[1];
        return false;
    }
    options.m_strList = operands[0];
    return CheckCombinations(options, serverGiven, dataFileGiven, logFileGiven, error);
}

const char* BatchUsage() {
    return R"(Usage: odbcrun --batch [options] LIST
       odbcrun --help | --version

Loads the scripts and data files named in the list file LIST (scripts.txt), or the single
script LIST ending in "sql", into a SQL Server database through ODBC, without the wizard.
Every script runs batch by batch (batches end at lines reading "go"), with a commit after
each batch. Failed statements are counted and appended to the error log.

Connection (the driver registered as "SQL Server"):
  --server NAME            server to connect to (default localhost), trusted login
  --user NAME              log in with SQL Server authentication as NAME
  --password-env VAR       read the password from the environment variable VAR; without
                           it the password is asked for when standard input is a
                           terminal, else it is empty
  --connect STRING         use this whole ODBC connection string instead of --server and
                           --user (a DSN, another driver)

Target database (without these the connection's default database):
  --database NAME          use the existing database NAME
  --create-database NAME   create the database NAME, then use it; needs
    --data-file PATH       the data file and
    --log-file PATH        the log file, as paths on the server's machine

Run:
  --error-log PATH         append failed statements to PATH (default qld_error.log);
                           an empty PATH writes no log
  --stop-on-error          stop after the first failed statement
  --dry-run                connect to nothing; print every statement as it would be
                           sent, each followed by a line GO
  --help, --version        print this text or the version, and exit

Output: one line per entry ("<entry>: <done> done, <errors> errors", "File not found:
<entry>", "Could not open: <entry>", "<entry> (stopped): ..." or "<entry> (connection
lost): ..." for the entry a stop cut short, "Not run: <entry>" for the entries after it),
then how the run ended ("Completed: ...", "Stopped by you: ...", "Stopped by error: ...",
"Connection lost: ...") and, when anything was logged, the error log's full path, on
standard output; progress and messages on standard error. Ctrl-C stops the run after the
statement being executed. A relative LIST is taken from the current folder and made a
full path, so that the log and BULK INSERT name full paths.

Exit status: 0 every entry found and every statement succeeded; 1 a statement failed or
an entry was missing or unreadable; 2 usage error, failed connection, failed create or
use statement, or the connection lost during the run; 130 stopped with Ctrl-C.
)";
}
