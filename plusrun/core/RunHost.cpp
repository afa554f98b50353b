/*
 * Reports a run's failures in both places a RunHost points to, the session log and the diagnostics
 * list, and sets the shared stop flag. The note builders only make text; HandOffStopNote shows and
 * logs a note.
 */
#include "plusrun/core/RunHost.h"

#include "plusrun/core/OutputLines.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/RunView.h"
#include "plusrun/core/SessionLog.h"

namespace plusrun {

int HandOffStartFailure(const RunHost& host, const std::string& strFailure) {
    const std::string text = "SQL*Plus could not be started: " + strFailure + "\n";
    WriteLog(host.m_pLogFile, text);
    // Shown as output text, so its rows follow the output rules, separator row included.
    ShowOutputLines(host.m_view, text);
    // host is const, but m_bStopRun is a reference, so the flag it names can still be set.
    host.m_bStopRun = true;
    return RUN_START_FAILED;
}

void HandOffStopNote(const RunHost& host, const std::string& strNote) {
    WriteLog(host.m_pLogFile, strNote + "\n");
    // Added as one row as it stands, without the splitting that output text gets.
    host.m_view.AddRow(strNote);
    host.m_bStopRun = true;
}

std::string ScriptNotOpenedNote(const std::string& strScript) {
    return "Stopped: SQL*Plus could not open the script " + strScript + " (SP2-0310)";
}

std::string SignalNote(const std::string& strScript, int nSignal,
                       const std::string& strSignalName) {
    return "Stopped: SQL*Plus was ended by signal " + std::to_string(nSignal) + " (" +
           strSignalName + ") while running " + strScript;
}

std::string KilledByUserNote(const std::string& strScript) {
    return "Stopped: SQL*Plus running " + strScript + " was killed by the user";
}

std::string HeldOutputNote(const std::string& strScript) {
    return "SQL*Plus ended after running " + strScript +
           ", but a process it started still held its output 2 seconds later; that process "
           "group was killed";
}

} // namespace plusrun
