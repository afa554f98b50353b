#include "odbcrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/cli/BatchView.h"
#include "odbcrun/cli/DryRun.h"
#include "odbcrun/cli/InterruptStop.h"
#include "odbcrun/cli/StopOnErrorConnection.h"
#include "odbcrun/cli/Terminal.h"
#include "odbcrun/core/DatabaseStatements.h"
#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/RunEndText.h"
#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TextCodec.h"
#include "odbcrun/sys/OdbcConnection.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>

namespace {

enum ExitStatus : int {
    EXIT_ALL_DONE = 0,
    EXIT_FAILURES = 1,
    EXIT_NOT_STARTED = 2,
    EXIT_CONNECTION_LOST = 2,
    EXIT_INTERRUPTED = 130,
};

// Loads the list file, which must be there and readable, or takes a script by its name,
// which must be there. The path is made full first: the server opens a data file by the
// path the statement names, in its own current folder, and the log's headers name each
// script's full path.
bool LoadList(const std::string& listFile, ScriptList& list, std::string& error) {
    const std::u16string path = AbsolutePath(FromNativeBytes(listFile), CurrentFolder());
    const std::filesystem::path native(NativePath(path));
    std::error_code ec;
    if (!std::filesystem::exists(native, ec)) {
        error = "no such file: " + listFile;
        return false;
    }
    LoadScriptList(list, path);
    if (list.m_arrScripts.size() == 1 && list.m_arrScripts[0] == path) {
        return true;
    }
    if (std::filesystem::is_directory(native, ec)) {
        error = listFile + " is a folder; give the list file in it (scripts.txt)";
        return false;
    }
    if (!std::ifstream(native)) {
        error = "cannot read " + listFile;
        return false;
    }
    return true;
}

// The password of --user: from the variable --password-env names, else asked for on a
// terminal, else empty.
bool GetPassword(const BatchOptions& options, std::ostream& err, std::string& password,
                 std::string& error) {
    if (options.m_strPasswordEnv) {
        const char* value = std::getenv(options.m_strPasswordEnv->c_str());
        if (!value) {
            error = "the environment variable " + *options.m_strPasswordEnv + " is not set";
            return false;
        }
        password = value;
        return true;
    }
    password.clear();
    if (StdinIsTerminal()) {
        ReadHiddenLine("Password for " + *options.m_strUser + ": ", err, password);
    }
    return true;
}

int Connect(COdbcConnection& connection, const BatchOptions& options, const std::string& password) {
    if (options.m_strConnect) {
        connection.m_strConnect = FromUtf8(*options.m_strConnect);
        return connection.Connect();
    }
    if (options.m_strUser) {
        return connection.ConnectWithLogin(FromUtf8(options.m_strServer),
                                           FromUtf8(*options.m_strUser), FromUtf8(password));
    }
    return connection.ConnectTrusted(FromUtf8(options.m_strServer));
}

// The create and use statements before the run; false when one failed.
bool SelectDatabase(Connection& connection, const BatchOptions& options, std::ostream& err) {
    std::optional<std::string> database = options.m_strDatabase;
    if (options.m_strCreateDatabase) {
        database = options.m_strCreateDatabase;
        const std::u16string create = CreateDatabaseStatement(
            FromUtf8(*database), FromUtf8(options.m_strDataFile), FromUtf8(options.m_strLogFile));
        if (connection.Execute(create) != 0) {
            err << "odbcrun: CREATE DATABASE failed: " << ToUtf8(connection.LastError()) << "\n";
            return false;
        }
    }
    if (database && connection.Execute(UseStatement(FromUtf8(*database))) != 0) {
        err << "odbcrun: use " << *database << " failed: " << ToUtf8(connection.LastError())
            << "\n";
        return false;
    }
    return true;
}

// How the run ended and, when anything was logged, where.
void PrintSummary(const RunTotals& totals, const std::u16string& errorLog, std::ostream& out) {
    out << ToUtf8(RunEndText(totals)) << "\n";
    if (totals.m_nLogged > 0) {
        out << ToUtf8(ErrorLogText(DisplayName(AbsolutePath(errorLog, CurrentFolder())))) << "\n";
    }
}

} // namespace

bool IsBatchModeArgument(const std::string& arg) {
    return arg == "--batch" || arg == "--help" || arg == "--version";
}

int OdbcRunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(args, options, error)) {
        err << "odbcrun: " << error << "\nTry 'odbcrun --help'.\n";
        return EXIT_NOT_STARTED;
    }
    if (options.m_action == BatchOptions::ACTION_HELP) {
        out << BatchUsage();
        return EXIT_ALL_DONE;
    }
    if (options.m_action == BatchOptions::ACTION_VERSION) {
        out << "odbcrun " << PROJECT_VERSION_TEXT << "\n";
        return EXIT_ALL_DONE;
    }
    ScriptList list;
    if (!LoadList(options.m_strList, list, error)) {
        err << "odbcrun: " << error << "\n";
        return EXIT_NOT_STARTED;
    }
    std::string password;
    if (options.m_strUser && !options.m_bDryRun && !GetPassword(options, err, password, error)) {
        err << "odbcrun: " << error << "\n";
        return EXIT_NOT_STARTED;
    }

    std::atomic<int> runState{RUN_STATE_IDLE};
    // Failures are never asked about: they are counted and logged.
    std::atomic<bool> ignoreErrors{true};
    const InterruptStop interrupt(runState);

    std::unique_ptr<Connection> dryRun;
    std::unique_ptr<COdbcConnection> odbc;
    Connection* connection;
    if (options.m_bDryRun) {
        dryRun = std::make_unique<DryRunConnection>(out);
        connection = dryRun.get();
    } else {
        odbc = std::make_unique<COdbcConnection>();
        if (Connect(*odbc, options, password) != 0) {
            err << "odbcrun: could not connect: " << ToUtf8(odbc->LastError()) << "\n";
            return EXIT_NOT_STARTED;
        }
        connection = odbc.get();
    }
    if (!SelectDatabase(*connection, options, err)) {
        return EXIT_NOT_STARTED;
    }
    if (interrupt.Interrupted()) {
        return EXIT_INTERRUPTED;
    }

    StopOnErrorConnection stopOnError(*connection, runState);
    Connection& runConnection =
        options.m_bStopOnError ? static_cast<Connection&>(stopOnError) : *connection;
    BatchView batchView(out, err, &err == &std::cerr && StderrIsTerminal());
    DryRunView dryRunView(out, err);
    RunView& view = options.m_bDryRun ? static_cast<RunView&>(dryRunView) : batchView;
    const std::u16string errorLog = FromNativeBytes(options.m_strErrorLog);
    RunTotals totals = ExecuteScripts(runConnection, view, list, runState, ignoreErrors, errorLog);
    if (totals.m_end == RUN_END_STOPPED_BY_USER && stopOnError.Stopped()) {
        totals.m_end = RUN_END_STOPPED_BY_ERROR;
    }

    if (!options.m_bDryRun) {
        PrintSummary(totals, errorLog, out);
    }
    if (totals.m_end == RUN_END_CONNECTION_LOST) {
        err << "odbcrun: connection lost: " << ToUtf8(totals.m_strLostError) << "\n";
        return EXIT_CONNECTION_LOST;
    }
    if (interrupt.Interrupted()) {
        return EXIT_INTERRUPTED;
    }
    const bool allDone =
        totals.m_nErrors == 0 && totals.m_nNotFound == 0 && totals.m_nUnreadable == 0;
    return allDone ? EXIT_ALL_DONE : EXIT_FAILURES;
}
