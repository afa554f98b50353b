#include "plusrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "plusrun/cli/BatchOptions.h"
#include "plusrun/cli/InterruptStop.h"
#include "plusrun/cli/PrintingView.h"
#include "plusrun/core/AppState.h"
#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/OracleBin.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/ScriptDir.h"
#include "plusrun/core/ScriptRun.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/sys/PlatformClient.h"
#include "plusrun/sys/RunSqlPlus.h"
#include "plusrun/sys/StopRun.h"

#include <cstdlib>
#include <filesystem>

namespace {

constexpr int kExitDone = 0;
constexpr int kExitStopped = 1;
constexpr int kExitNothingRan = 2;
constexpr int kExitInterrupted = 130;

// The scripts folder as a full path with its trailing separator: the scripts run in the
// client folder, so a relative script path would name the wrong file there.
std::string ScriptsFolder(const std::string& strFolder) {
    std::error_code error;
    const std::filesystem::path full = std::filesystem::absolute(strFolder, error);
    return WithTrailingSeparator(error ? strFolder : full.string(), PlatformSeparator());
}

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

} // namespace

int PlusrunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(args, options, error)) {
        err << error << "\n\n" << kBatchUsage;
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
    app.m_strScriptDir = ScriptsFolder(options.m_strFolder);
    app.m_pScripts = std::make_unique<std::vector<std::string>>();
    ParseMasterBatch(app.m_strScriptDir, *app.m_pScripts);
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
    SessionLog log;
    if (!log.Open(logPath)) {
        err << kMsgCantCreateLog << '\n';
        return kExitNothingRan;
    }

    PrintingView view(out);
    const InterruptStop interrupt(g_bStopRun);
    g_bStopRun = false;
    SqlPlusRunner runner(RunHost{&log, view, g_bStopRun});
    const ClientFileNames& names = PlatformClientNames();
    const ConnectionTestResult test = RunConnectionTest(app, bOsAuth, names, runner);
    if (test.m_outcome != ConnectionTestResult::PASSED) {
        out.flush();
        err << test.m_strMessage << '\n';
        return kExitNothingRan;
    }
    if (interrupt.Interrupted())
        return kExitInterrupted;

    const int lastResult = RunScriptsThread(app, bOsAuth, names, runner, view, g_bStopRun);
    AddEndRows(view, logPath);
    out.flush();
    log.Close();
    if (log.WriteFailed())
        err << "plusrun: the session log " << logPath << " could not be written in full\n";
    if (interrupt.Interrupted())
        return kExitInterrupted;
    return lastResult == RUN_OK && !log.WriteFailed() ? kExitDone : kExitStopped;
}
