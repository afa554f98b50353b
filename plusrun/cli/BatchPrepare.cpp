#include "plusrun/cli/BatchPrepare.h"

#include "common/cli/ProcessPassword.h"
#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "plusrun/cli/BatchLoad.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/ScriptDir.h"
#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/sys/PlatformClient.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace plusrun {

namespace {

// The script list. A missing COMMIT_ALL.bat leaves it empty, which the connection test
// tells with the other reasons for having no scripts.
bool ReadScripts(const std::string& strFolder, BatchLoad& load, std::ostream& err) {
    AppState& app = load.m_app;
    app.m_strScriptDir = FullScriptDir(strFolder, PlatformSeparator());
    std::vector<std::string> unopened;
    CaseClashes clashes;
    if (!ParseMasterBatch(app.m_strScriptDir, *app.m_pScripts, load.m_folders, &unopened,
                          &clashes)) {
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
    // Nor one that would guess which of two batch files is meant.
    std::sort(clashes.begin(), clashes.end());
    clashes.erase(std::unique(clashes.begin(), clashes.end()), clashes.end());
    for (const std::vector<std::string>& clash : clashes) {
        err << "plusrun: a batch file name matches ";
        for (std::size_t i = 0; i < clash.size(); ++i)
            err << (i == 0 ? "" : i + 1 == clash.size() ? " and " : ", ") << clash[i];
        err << ", which differ only in letter case: rename all but the one meant\n";
    }
    return unopened.empty() && clashes.empty();
}

// The scripts folder must be there and be a folder: told plainly, before anything else.
bool CheckFolder(const std::string& strFolder, std::ostream& err) {
    const common::FileKind kind = common::FileKindAt(strFolder);
    if (kind == common::FileKind::Missing) {
        err << "plusrun: no such folder: " << strFolder << '\n';
        return false;
    }
    if (kind != common::FileKind::Folder) {
        err << "plusrun: not a folder: " << strFolder << '\n';
        return false;
    }
    return true;
}

// --client-dir, or the Oracle homes; there is no folder browse headless. When neither
// holds a client, a plain line says where it was looked for, before the wizard's text.
bool FindClient(const BatchOptions& options, LoadSession& session, std::ostream& err) {
    const ClientFileNames& names = PlatformClientNames();
    // The names as the folder holds them, without the separator they are joined with.
    const auto name = [](const std::string& file) {
        return std::filesystem::path(file).filename().string();
    };
    const std::string executables = name(names.m_strSqlPlus) + " or " + name(names.m_strPlus80);
    if (options.m_clientDir) {
        if (session.UseClient(*options.m_clientDir))
            return true;
        err << "plusrun: no " << executables << " in the client folder " << *options.m_clientDir
            << " (--client-dir)\n";
    } else {
        if (session.FindClient(OracleKeyTree::FromEnvironment(), nullptr))
            return true;
        const char* home = std::getenv("ORACLE_HOME");
        err << "plusrun: no " << executables << " found: looked in "
            << (home ? "ORACLE_HOME (" + std::string(home) + ")" + names.m_strBin
                     : std::string("ORACLE_HOME (not set)"))
            << " and the Oracle homes of " << PlatformHomesSource()
            << "; name the client folder with --client-dir\n";
    }
    err << kMsgSqlPlusNotFound << '\n';
    return false;
}

// OS authentication without --user; the password never from an argument. An empty one is
// refused here: SQL*Plus would refuse it once per script.
bool SetLogon(const BatchOptions& options, LoadSession& session, std::ostream& err) {
    if (!options.m_user) {
        session.SetLogon(std::string(), std::string(), options.m_strDatabase, true);
        return true;
    }
    std::string password;
    std::string error;
    if (!common::FindPassword(
            common::ProcessPasswordSource(options.m_passwordEnv, "PLUSRUN_PASSWORD", err),
            *options.m_user, password, error)) {
        err << "plusrun: " << error << '\n';
        return false;
    }
    session.SetLogon(*options.m_user, password, options.m_strDatabase, false);
    return true;
}

// The script --from names: below the scripts folder as the batch files name it, or a path
// from the current folder, however it is spelled.
std::optional<std::size_t> FindFromScript(const std::string& strName, const AppState& app,
                                          const LoadSession& session) {
    if (const std::optional<std::size_t> index = session.FindScript(strName))
        return index;
    std::error_code error;
    const std::filesystem::path named = common::NativeFilePath(strName);
    if (!std::filesystem::is_regular_file(named, error))
        return std::nullopt;
    const std::vector<std::string>& scripts = *app.m_pScripts;
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (std::filesystem::equivalent(named, common::NativeFilePath(scripts[i]), error))
            return i;
    }
    return std::nullopt;
}

// The first script, or the one --from names, or the one where the last load recorded in
// the log stopped, when it ran into the same database as the same user.
bool StartAt(const BatchOptions& options, BatchLoad& load, std::ostream& err) {
    LoadSession& session = load.m_session;
    if (options.m_from) {
        const std::optional<std::size_t> index =
            FindFromScript(*options.m_from, load.m_app, session);
        if (!index) {
            err << "plusrun: " << *options.m_from << " is not among the scripts "
                << kMasterBatchName << " names\n";
            return false;
        }
        session.TakeUp(*index);
        return true;
    }
    if (!options.m_bResume)
        return true;
    const ResumeCheck check = session.CheckResume();
    switch (check.m_outcome) {
    case ResumeCheck::START:
        session.TakeUp(check.m_nFirst, check.m_bPartWay);
        return true;
    case ResumeCheck::NOTHING:
        err << "plusrun: " << session.LogPath() << " records no stopped run to resume\n";
        return false;
    case ResumeCheck::OTHER_TARGET:
    case ResumeCheck::LIST_CHANGED:
        err << "plusrun: " << session.LogPath() << " can't be resumed: " << check.m_strReason
            << "; --from SCRIPT starts at a script you name\n";
        return false;
    }
    return false;
}

// A FIFO would block the log's open, a device would take the log's lines for good.
bool LogIsAFile(const LoadSession& session, std::ostream& err) {
    const std::string reason = common::NotRegularFileReason(session.LogPath());
    if (reason.empty())
        return true;
    err << "plusrun: the session log " << session.LogPath() << " " << reason << '\n';
    return false;
}

} // namespace

bool PrepareBatchLoad(const BatchOptions& options, BatchLoad& load, std::ostream& out,
                      std::ostream& err) {
    LoadSession& session = load.m_session;
    if (!CheckFolder(options.m_strFolder, err) || !ReadScripts(options.m_strFolder, load, err))
        return false;
    if (!FindClient(options, session, err))
        return false;
    if (!SetLogon(options, session, err) || !LogIsAFile(session, err) ||
        !StartAt(options, load, err))
        return false;
    if (!session.OpenLog()) {
        err << "plusrun: the session log " << session.LogPath() << " can't be written\n"
            << kMsgCantCreateLog << '\n';
        return false;
    }
    out << session.SkippedText();
    return true;
}

} // namespace plusrun
