/*
 * Drives the script run after the connection test. The worker loop runs each remaining script
 * through the runner, records a tally and advances the progress. Helpers format the progress text,
 * the log path and the closing rows of the diagnostics list.
 */
#include "plusrun/core/ScriptRun.h"

#include "plusrun/core/CommandLine.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunView.h"
#include "plusrun/core/ScriptRunner.h"
#include "plusrun/core/SessionLog.h"

#include <algorithm>

namespace plusrun {

int RunScriptsThread(const AppState& app, bool bOsAuth, const ClientFileNames& names,
                     ScriptRunner& runner, RunView& view, const std::atomic<bool>& bStopRun,
                     std::vector<ScriptTally>& tallies, std::size_t nFirst, SessionLog* pLog) {
    const std::size_t nListed = app.m_pScripts ? app.m_pScripts->size() : 0;
    // nCount counts the scripts from nFirst on, including the one the connection test already ran.
    // The min keeps it at zero when nFirst is past the list; e.g. 10 listed with nFirst 3 gives 7.
    const int nCount = static_cast<int>(nListed - std::min(nFirst, nListed));
    view.SetProgressRange(nCount);
    view.ShowProgress(true);

    int nResult = RUN_OK;
    // The first script already ran as the connection test.
    for (int i = 1; i < nCount; ++i) {
        // The flag is checked before each script, never during one, so the current script always
        // finishes. The value returned is the last run script's result.
        if (bStopRun) {
            view.ShowProgress(false);
            return nResult;
        }
        const std::size_t nPosition = nFirst + static_cast<std::size_t>(i);
        const std::string& script = (*app.m_pScripts)[nPosition];
        // This line is written and synced before SQL*Plus starts, so the log names the script even
        // if the process is killed during it.
        WriteLogDurably(
            pLog, ScriptStartLine(nPosition, nListed, ScriptShortName(script, app.m_strScriptDir)));
        const SqlPlusCommand command =
            BuildSqlPlusCommand(names, app.m_nClientKind, bOsAuth, app.m_strOracleBin,
                                app.m_strUser, app.m_strPassword, app.m_strDatabase, script);
        nResult = runner.RunSqlPlus(command, app.m_strOracleBin);
        tallies.push_back(ScriptTally{script, nResult, runner.LastRun().m_nErrorLines});
        view.StepProgress();
        view.ScrollToEnd();
        // i + 1 counts the connection test's script too. After the first pass with 7 scripts, the
        // text reads "Common progress (2/7)".
        view.SetProgressText(ProgressText(i + 1, nCount));
    }
    view.ShowProgress(false);
    view.ScrollToEnd();
    return nResult;
}

std::string ProgressText(int nDone, int nCount) {
    return "Common progress (" + std::to_string(nDone) + "/" + std::to_string(nCount) + ")";
}

std::string LogPath(const std::string& strScriptDir) {
    return strScriptDir + kLogFileName;
}

void AddEndRows(RunView& view, const std::string& strLogPath) {
    view.AddRow(kEndRowRule);
    view.AddRow("Log-file saved to : " + strLogPath);
}

} // namespace plusrun
