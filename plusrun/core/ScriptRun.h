#pragma once

#include "plusrun/core/AppState.h"
#include "plusrun/core/ClientKind.h"
#include "plusrun/core/RunTally.h"

#include <atomic>
#include <string>
#include <vector>

namespace plusrun {

class RunView;
class ScriptRunner;
class SessionLog;

// The script run's worker: runs the second to the last script of the load, the list from
// nFirst on (the scripts before it were skipped), one SQL*Plus
// child at a time in the client folder, and shows overall progress. It checks the stop
// flag before each script, so a recognised error (the runner sets the flag) or a cancel
// (the user-interface thread sets it) stops the run before the next script; the script in
// progress always runs to its end. The caller clears the flag before the worker starts and
// the worker never clears it, so a cancel that comes before the first script is kept.
//
// The wizard calls it on a worker thread of its own and waits in its event loop; the batch
// mode calls it directly. `app` and bOsAuth must not change while it runs; the view and the
// runner are called on the calling thread only. Appends a tally per script it ran to
// `tallies`. The progress counts the scripts of the load, the connection test's first.
// Before each script starts, a line with its place in the list goes to pLog
// (ScriptStartLine), so that a load killed in it is taken up there. Returns the result of
// the last script it ran, RUN_OK when it ran none.
int RunScriptsThread(const AppState& app, bool bOsAuth, const ClientFileNames& names,
                     ScriptRunner& runner, RunView& view, const std::atomic<bool>& bStopRun,
                     std::vector<ScriptTally>& tallies, std::size_t nFirst = 0,
                     SessionLog* pLog = nullptr);

// "Common progress (%d/%d)".
std::string ProgressText(int nDone, int nCount);

// The session log's path: the scripts folder directly followed by "plusrun.log".
std::string LogPath(const std::string& strScriptDir);

// The two rows that close a run: "------" and "Log-file saved to : " with the log path.
void AddEndRows(RunView& view, const std::string& strLogPath);

} // namespace plusrun
