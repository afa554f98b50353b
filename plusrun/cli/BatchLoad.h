#pragma once

#include "plusrun/cli/PrintingView.h"
#include "plusrun/core/AppState.h"
#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/LoadSession.h"
#include "plusrun/sys/RunSqlPlus.h"
#include "plusrun/sys/SyncedSessionLog.h"

#include <atomic>
#include <ostream>

namespace plusrun {

// The batch mode's load: the session with the state, the log, the printing view and the
// SQL*Plus runner it works with, all on the one stop flag that Ctrl-C, a closed output
// and a failed script set.
struct BatchLoad {
    BatchLoad(std::ostream& out, std::ostream& err, std::atomic<bool>& bStopRun);
    BatchLoad(const BatchLoad&) = delete;
    BatchLoad& operator=(const BatchLoad&) = delete;

    std::atomic<bool>& m_bStopRun;
    AppState m_app;
    SyncedSessionLog m_log;
    DiskFolders m_folders;
    PrintingView m_view;
    SqlPlusRunner m_runner;
    LoadSession m_session;
};

} // namespace plusrun
