#pragma once

#include <memory>
#include <string>
#include <vector>

namespace plusrun {

// The values plusrun's parts share. The application object holds one; the core receives it
// by reference. Written on the user-interface thread only and never while a run's worker
// exists, so the worker reads it without a lock.
struct AppState {
    // Folder of the SQL*Plus executable, without a trailing separator.
    std::string m_strOracleBin;
    // Folder of COMMIT_ALL.bat and of the scripts, used as a plain prefix.
    std::string m_strScriptDir;
    // Logon values typed on the connection page, copied at every connection test.
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strDatabase;
    // The script list: full script paths in run order. Null until start-up creates it.
    std::unique_ptr<std::vector<std::string>> m_pScripts;
    // The master batch file chosen in the start-up file dialog; empty otherwise.
    std::string m_strBatchFile;
    // A ClientKind value.
    int m_nClientKind = 0;
};

} // namespace plusrun
