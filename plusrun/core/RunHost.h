#pragma once

#include <atomic>
#include <string>

namespace plusrun {

class RunView;
class SessionLog;

// Where one SQL*Plus run hands its output: the session log (null until it is opened), the
// diagnostics list and the stop flag that a failed run sets.
struct RunHost {
    SessionLog* m_pLogFile;
    RunView& m_view;
    std::atomic<bool>& m_bStopRun;
};

// A run whose child could not be started: a log entry and a row that say which program and
// why, and the stop flag set. Returns RUN_START_FAILED.
int HandOffStartFailure(const RunHost& host, const std::string& strFailure);

// After a run's output: a note that says why the script counts as failed although the
// output held no recognised text of its own, as a row and a log entry of its own.
void HandOffStopNote(const RunHost& host, const std::string& strNote);

// The notes: SQL*Plus could not open the script (SP2-0310), or it was ended by a signal.
std::string ScriptNotOpenedNote(const std::string& strScript);
std::string SignalNote(const std::string& strScript, int nSignal, const std::string& strSignalName);
// The user stopped the run for good while the script ran: SQL*Plus and its group were killed.
std::string KilledByUserNote(const std::string& strScript);
// SQL*Plus ended, but a process it started held its output on; that group was killed.
std::string HeldOutputNote(const std::string& strScript);

} // namespace plusrun
