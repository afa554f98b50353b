#include "plusrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "common/cli/UsageError.h"
#include "common/sys/BrokenPipe.h"
#include "plusrun/cli/BatchOptions.h"
#include "plusrun/cli/InterruptStop.h"
#include "plusrun/cli/PrintingView.h"
#include "plusrun/core/AppState.h"
#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/OracleBin.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunTally.h"
#include "plusrun/core/ScriptDir.h"
#include "plusrun/core/ScriptRun.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/sys/PlatformClient.h"
#include "plusrun/sys/RunSqlPlus.h"
#include "plusrun/sys/StopRun.h"

#include <cstdlib>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitStopped = 1;
constexpr int kExitNothingRan = 2;
constexpr int kExitErrorLines = 3;

// Fills in the client folder and kind; false when no client is found. There is no folder
// browse headless.
bool FindClient(const BatchOptions& options, AppState& app) {
    const ClientFileNames& names = PlatformClientNames();
    if (options.m_clientDir) {
        app.m_strOracleBin = *options.m_clientDir;
    } else {
        app.m_strOracleBin = FindOracleBin(OracleKeyTree::FromEnvironment(), names.m_strBin);
        if (app.m_strOracleBin == names.m_strBin)
            return false;
    }
    app.m_nClientKind = ChooseClientKind(app.m_strOracleBin, names);
    return app.m_nClientKind != CLIENT_NONE;
}

// The index of the script to start at: 0, the one --from names, or the one where the last
// run in the log stopped. strError says why there is none.
std::optional<std::size_t> StartIndex(const BatchOptions& options, const AppState& app,
                                      const std::string& strLogPath, std::string& strError) {
    if (!options.m_from && !options.m_bResume)
        return 0;
    std::string strStart;
    if (options.m_from) {
        strStart = *options.m_from;
    } else {
        const std::optional<std::string> stop = LastStopPoint(ReadLogTail(strLogPath));
        if (!stop) {
            strError = "plusrun: " + strLogPath + " records no stopped run to resume";
            return std::nullopt;
        }
        strStart = *stop;
    }
    const std::optional<std::size_t> index =
        FindScript(*app.m_pScripts, strStart, app.m_strScriptDir, DiskFolders());
    if (!index)
        strError = "plusrun: " + strStart + " is not among the scripts " +
                   std::string(kMasterBatchName) + " names";
    return index;
}

} // namespace

int PlusrunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(args, options, error)) {
        common::PrintUsageError(err, "plusrun", error);
        return kExitNothingRan;
    }
    if (options.m_action == BatchOptions::HELP) {
        out << kBatchUsage;
        return kExitDone;
    }
    if (options.m_action == BatchOptions::VERSION) {
        out << "plusrun Version " PROJECT_VERSION_TEXT "\n";
        return kExitDone;
    }

    AppState app;
    app.m_strScriptDir = FullScriptDir(options.m_strFolder, PlatformSeparator());
    app.m_pScripts = std::make_unique<std::vector<std::string>>();
    std::vector<std::string> unopened;
    if (!ParseMasterBatch(app.m_strScriptDir, *app.m_pScripts, DiskFolders(), &unopened)) {
        // A missing one is told below, with the other reasons for having no scripts.
        const std::string master =
            FindIgnoringCase(app.m_strScriptDir, kMasterBatchName, DiskFolders());
        const std::string problem = BatchFileProblem(master);
        if (problem != "does not exist") {
            err << "plusrun: " << master << " " << problem << '\n';
            return kExitNothingRan;
        }
    }
    // Unattended, a load that leaves out a whole batch file's scripts must not start.
    if (!unopened.empty()) {
        for (const std::string& path : unopened)
            err << "plusrun: the batch file " << path << " named by " << kMasterBatchName
                << " could not be read (" << BatchFileProblem(path)
                << "): its scripts would not run\n";
        return kExitNothingRan;
    }
    if (!FindClient(options, app)) {
        err << kMsgSqlPlusNotFound << '\n';
        return kExitNothingRan;
    }
    const bool bOsAuth = !options.m_user;
    if (!bOsAuth) {
        const char* password = std::getenv(options.m_passwordEnv->c_str());
        if (password == nullptr) {
            err << "plusrun: the environment variable " << *options.m_passwordEnv
                << " (--password-env) is not set\n";
            return kExitNothingRan;
        }
        app.m_strUser = *options.m_user;
        app.m_strPassword = password;
    }
    app.m_strDatabase = options.m_strDatabase;

    const std::string logPath = LogPath(app.m_strScriptDir);
    const std::optional<std::size_t> first = StartIndex(options, app, logPath, error);
    if (!first) {
        err << error << '\n';
        return kExitNothingRan;
    }
    const std::size_t nFirst = *first;
    // The whole list, for the end lines; the run itself starts at nFirst.
    const std::vector<std::string> allScripts = *app.m_pScripts;
    app.m_pScripts->erase(app.m_pScripts->begin(),
                          app.m_pScripts->begin() + static_cast<std::ptrdiff_t>(nFirst));

    SessionLog log;
    // A run that takes up an earlier one keeps that one's log.
    if (!log.Open(logPath, options.m_from || options.m_bResume)) {
        err << kMsgCantCreateLog << '\n';
        return kExitNothingRan;
    }
    if (nFirst > 0) {
        std::string skipped;
        for (std::size_t i = 0; i < nFirst; ++i)
            skipped += "Skipped: " + ScriptShortName(allScripts[i], app.m_strScriptDir) + "\n";
        out << skipped;
        WriteLog(&log, skipped);
    }

    // The stop state is set up before anything runs and only ever set from here on: a
    // Ctrl-C or a closed output before the first script of the run is not lost.
    g_bStopRun = false;
    const InterruptStop interrupt(g_bStopRun);
    const common::BrokenPipeIgnored brokenPipe;
    PrintingView view(out, g_bStopRun);
    SqlPlusRunner runner(RunHost{&log, view, g_bStopRun});
    const ClientFileNames& names = PlatformClientNames();
    const ConnectionTestResult test = RunConnectionTest(app, bOsAuth, names, runner);
    if (test.m_outcome != ConnectionTestResult::PASSED) {
        out.flush();
        err << test.m_strMessage << '\n';
        return interrupt.Interrupted() ? interrupt.ExitStatus() : kExitNothingRan;
    }
    std::vector<ScriptTally> tallies{
        ScriptTally{app.m_pScripts->front(), test.m_nResult, test.m_nErrorLines}};
    if (interrupt.Interrupted()) {
        WriteLog(&log, RunEndLogText(RunEndLines(tallies, allScripts, nFirst, app.m_strScriptDir)));
        return interrupt.ExitStatus();
    }

    const int lastResult = RunScriptsThread(app, bOsAuth, names, runner, view, g_bStopRun, tallies);
    AddEndRows(view, logPath);
    const std::size_t nScripts = app.m_pScripts->size();
    view.AddRow(RunSummary(tallies, nScripts, app.m_strScriptDir,
                           interrupt.ExitStatus() == 143 ? "SIGTERM" : "Ctrl-C"));
    // The log says how the run ended, so that --resume finds where it stopped.
    WriteLog(&log, RunEndLogText(RunEndLines(tallies, allScripts, nFirst, app.m_strScriptDir)));
    out.flush();
    log.Close();
    if (log.WriteFailed())
        err << "plusrun: the session log " << logPath << " could not be written in full\n";
    if (view.OutputLost())
        err << "plusrun: the output was closed; the run stopped after the script in progress, "
               "whose output is in "
            << logPath << '\n';
    if (interrupt.Interrupted())
        return interrupt.ExitStatus();
    if (lastResult != RUN_OK || tallies.size() < nScripts || log.WriteFailed() || view.OutputLost())
        return kExitStopped;
    return ErrorLinesOf(tallies) > 0 ? kExitErrorLines : kExitDone;
}
