#include "odbcrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "common/cli/UsageError.h"
#include "common/core/FileKind.h"
#include "common/sys/Terminal.h"
#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/cli/BatchView.h"
#include "odbcrun/cli/CancellableConnection.h"
#include "odbcrun/cli/DryRun.h"
#include "odbcrun/cli/InterruptStop.h"
#include "odbcrun/cli/RerunLogCommand.h"
#include "odbcrun/cli/RunJournalSetup.h"
#include "odbcrun/cli/StopOnErrorConnection.h"
#include "odbcrun/core/DatabaseStatements.h"
#include "odbcrun/core/ErrorLog.h"
#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/RunEndText.h"
#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TextCodec.h"
#include "odbcrun/sys/OdbcConnection.h"

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iostream>
#include <memory>
#include <optional>
#include <unistd.h>

namespace {

enum ExitStatus : int {
    EXIT_ALL_DONE = 0,
    EXIT_FAILURES = 1,
    EXIT_NOT_STARTED = 2,
    EXIT_CONNECTION_LOST = 2,
};

// Loads the list file, which must be there and readable, or takes a script by its name,
// which must be there. The path is made full first: the server opens a data file by the
// path the statement names, in its own current folder, and the log's headers name each
// script's full path.
bool LoadList(const std::string& listFile, ScriptList& list, std::string& error) {
    const std::u16string path = AbsolutePath(FromNativeBytes(listFile), CurrentFolder());
    const std::string native = NativePath(path);
    if (common::FileKindAt(native) == common::FileKind::Missing) {
        error = "no such file: " + listFile;
        return false;
    }
    LoadScriptList(list, path);
    if (list.m_arrScripts.size() == 1 && list.m_arrScripts[0] == path) {
        return true;
    }
    if (common::FileKindAt(native) == common::FileKind::Folder) {
        error = listFile + " is a folder; give the list file in it (scripts.txt)";
        return false;
    }
    // Asked before it is opened: a FIFO would block the open, a device would never end.
    const std::string notRegular = common::NotRegularFileReason(native);
    if (!notRegular.empty()) {
        error = listFile + " " + notRegular;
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
    if (common::StdinIsTerminal()) {
        common::ReadHiddenLine("Password for " + *options.m_strUser + ": ", err, password);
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
    const std::u16string logText =
        ErrorLogEndText(totals, DisplayName(AbsolutePath(errorLog, CurrentFolder())));
    if (!logText.empty())
        out << ToUtf8(logText) << "\n";
}

// How long a cancelled statement may take to come back before the process ends without it.
constexpr std::chrono::milliseconds kCancelGrace{3000};

// The end of a run whose cancelled statement never came back (a server that no longer
// answers): the statement is logged as cancelled under its script's header, a line says
// why, and the process ends at once; the thread that waits for the server is left to it.
// Runs on a thread of its own while the run's thread is held, so it writes with plain
// system calls.
[[noreturn]] void EndUnanswered(const std::u16string* statement, const ScriptList& list, int row,
                                const std::u16string& errorLog, int exitStatus) {
    if (statement && !errorLog.empty()) {
        bool header = row >= 0 && row < static_cast<int>(list.m_arrScripts.size()) &&
                      !IsDataFile(list.m_arrScripts[row]);
        const std::u16string script =
            header ? ResolveEntryPath(list, list.m_arrScripts[row]) : std::u16string();
        LogFailure(errorLog, &header, header ? &script : nullptr, *statement,
                   u"Cancelled by the user: the server did not answer the cancel");
    }
    const std::string line = "odbcrun: the server did not answer the cancel within " +
                             std::to_string(kCancelGrace.count() / 1000) +
                             " seconds; stopped without waiting for it\n";
    std::fflush(stdout);
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    }
    _exit(exitStatus);
}

} // namespace

bool IsBatchModeArgument(const std::string& arg) {
    return arg == "--batch" || arg == "--help" || arg == "--version";
}

int OdbcRunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(args, options, error)) {
        common::PrintUsageError(err, "odbcrun", error);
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
    const bool rerun = !options.m_strRerunLog.empty();
    if (!rerun && !LoadList(options.m_strList, list, error)) {
        err << "odbcrun: " << error << "\n";
        return EXIT_NOT_STARTED;
    }
    const std::u16string errorLog = FromNativeBytes(options.m_strErrorLog);
    // Found before anything runs, not after the first failure of a run that can't log any.
    if (!errorLog.empty()) {
        const std::u16string problem = ErrorLogProblem(errorLog);
        if (!problem.empty()) {
            err << "odbcrun: the error log " << options.m_strErrorLog
                << " can't be written: " << ToUtf8(problem) << "\n";
            return EXIT_NOT_STARTED;
        }
    }
    std::string password;
    if (options.m_strUser && !options.m_bDryRun && !GetPassword(options, err, password, error)) {
        err << "odbcrun: " << error << "\n";
        return EXIT_NOT_STARTED;
    }

    std::atomic<int> runState{RUN_STATE_IDLE};
    // Failures are never asked about: they are counted and logged.
    std::atomic<bool> ignoreErrors{true};
    // The run's connection, once there is one to cancel a statement on.
    std::atomic<CancellableConnection*> cancellable{nullptr};
    BatchView batchView(out, err, &err == &std::cerr && common::StderrIsTerminal());
    const InterruptStop interrupt(runState, [&] {
        if (CancellableConnection* connection = cancellable.load())
            connection->Cancel(kCancelGrace, [&](const std::u16string* statement) {
                EndUnanswered(statement, list, batchView.LastRow(), errorLog,
                              interrupt.ExitStatus());
            });
    });

    std::unique_ptr<Connection> dryRun;
    std::unique_ptr<COdbcConnection> odbc;
    Connection* connection;
    if (options.m_bDryRun) {
        dryRun = std::make_unique<DryRunConnection>(out);
        connection = dryRun.get();
    } else {
        odbc = std::make_unique<COdbcConnection>();
        odbc->m_nQueryTimeout = options.m_nStatementTimeout;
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
        return interrupt.ExitStatus();
    }
    if (rerun) {
        runState = RUN_STATE_RUNNING;
        const int status = RerunErrorLog(*connection, options.m_strRerunLog, runState, out, err);
        return interrupt.Interrupted() ? interrupt.ExitStatus() : status;
    }

    RunJournalSetup journal;
    bool journalled = !options.m_bDryRun && !options.m_bNoJournal;
    if (journalled && !PrepareRunJournal(options, list, *odbc, journal, err, error)) {
        err << "odbcrun: " << error << "\n";
        return EXIT_NOT_STARTED;
    }
    journalled = journalled && !journal.m_bWithoutJournal;

    CancellableConnection stoppable(*connection, [&odbc] { return odbc ? odbc->Cancel() : 0; });
    StopOnErrorConnection stopOnError(stoppable, runState);
    Connection& runConnection =
        options.m_bStopOnError ? static_cast<Connection&>(stopOnError) : stoppable;
    DryRunView dryRunView(out, err);
    RunView& view = options.m_bDryRun ? static_cast<RunView&>(dryRunView) : batchView;
    cancellable = &stoppable;
    RunTotals totals = ExecuteScripts(runConnection, view, list, runState, ignoreErrors, errorLog,
                                      journalled ? journal.Journal() : nullptr,
                                      journal.m_bResumed ? &journal.m_point : nullptr);
    stoppable.Finish();
    cancellable = nullptr;
    if (totals.m_end == RUN_END_STOPPED_BY_USER && stopOnError.Stopped()) {
        totals.m_end = RUN_END_STOPPED_BY_ERROR;
    }
    if (journalled && !journal.m_file.End(JournalEndWord(totals.m_end))) {
        err << "odbcrun: the journal "
            << ToUtf8(DisplayName(CJournalFile::PathFor(list.m_strListFile)))
            << " could not be written to its end; --resume may repeat batches\n";
    }
    if (totals.m_bResumeMismatch) {
        err << "odbcrun: the script no longer splits into the batches its journal counted; "
               "nothing of it was sent again (--restart loads the list from its start)\n";
    }

    if (!options.m_bDryRun) {
        PrintSummary(totals, errorLog, out);
    }
    if (totals.m_end == RUN_END_CONNECTION_LOST) {
        err << "odbcrun: connection lost: " << ToUtf8(totals.m_strLostError) << "\n";
        return EXIT_CONNECTION_LOST;
    }
    if (interrupt.Interrupted()) {
        return interrupt.ExitStatus();
    }
    const bool allDone = totals.m_nErrors == 0 && totals.m_nNotFound == 0 &&
                         totals.m_nUnreadable == 0 && totals.m_nInvalid == 0;
    return allDone ? EXIT_ALL_DONE : EXIT_FAILURES;
}
