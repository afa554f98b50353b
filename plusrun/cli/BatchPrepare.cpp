#include "plusrun/cli/BatchPrepare.h"

#include "plusrun/cli/BatchLoad.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/ScriptDir.h"
#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/sys/PlatformClient.h"

#include <cstdlib>

namespace plusrun {

namespace {

// The script list. A missing COMMIT_ALL.bat leaves it empty, which the connection test
// tells with the other reasons for having no scripts.
bool ReadScripts(const std::string& strFolder, BatchLoad& load, std::ostream& err) {
    AppState& app = load.m_app;
    app.m_strScriptDir = FullScriptDir(strFolder, PlatformSeparator());
    std::vector<std::string> unopened;
    if (!ParseMasterBatch(app.m_strScriptDir, *app.m_pScripts, load.m_folders, &unopened)) {
        const std::string master =
            FindIgnoringCase(app.m_strScriptDir, kMasterBatchName, load.m_folders);
        const std::string problem = BatchFileProblem(master);
        if (problem != "does not exist") {
            err << "plusrun: " << master << " " << problem << '\n';
            return false;
        }
    }
    // Unattended, a load that leaves out a whole batch file's scripts must not start.
    for (const std::string& path : unopened)
        err << "plusrun: the batch file " << path << " named by " << kMasterBatchName
            << " could not be read (" << BatchFileProblem(path) << "): its scripts would not run\n";
    return unopened.empty();
}

// --client-dir, or the Oracle homes; there is no folder browse headless.
bool FindClient(const BatchOptions& options, LoadSession& session) {
    if (options.m_clientDir)
        return session.UseClient(*options.m_clientDir);
    return session.FindClient(OracleKeyTree::FromEnvironment(), nullptr);
}

// OS authentication without --user; the password only ever from the environment.
bool SetLogon(const BatchOptions& options, LoadSession& session, std::ostream& err) {
    if (!options.m_user) {
        session.SetLogon(std::string(), std::string(), options.m_strDatabase, true);
        return true;
    }
    const char* password = std::getenv(options.m_passwordEnv->c_str());
    if (password == nullptr) {
        err << "plusrun: the environment variable " << *options.m_passwordEnv
            << " (--password-env) is not set\n";
        return false;
    }
    session.SetLogon(*options.m_user, password, options.m_strDatabase, false);
    return true;
}

// The first script, or the one --from names, or the one where the last run in the log
// stopped.
bool StartAt(const BatchOptions& options, LoadSession& session, std::ostream& err) {
    if (!options.m_from && !options.m_bResume)
        return true;
    std::optional<std::string> start = options.m_from;
    if (!start) {
        start = session.LoggedStopPoint();
        if (!start) {
            err << "plusrun: " << session.LogPath() << " records no stopped run to resume\n";
            return false;
        }
    }
    const std::optional<std::size_t> index = session.FindScript(*start);
    if (!index) {
        err << "plusrun: " << *start << " is not among the scripts " << kMasterBatchName
            << " names\n";
        return false;
    }
    session.TakeUp(*index);
    return true;
}

} // namespace

bool PrepareBatchLoad(const BatchOptions& options, BatchLoad& load, std::ostream& out,
                      std::ostream& err) {
    LoadSession& session = load.m_session;
    if (!ReadScripts(options.m_strFolder, load, err))
        return false;
    if (!FindClient(options, session)) {
        err << kMsgSqlPlusNotFound << '\n';
        return false;
    }
    if (!SetLogon(options, session, err) || !StartAt(options, session, err))
        return false;
    if (!session.OpenLog()) {
        err << kMsgCantCreateLog << '\n';
        return false;
    }
    out << session.SkippedText();
    return true;
}

} // namespace plusrun
