#pragma once

#include <atomic>
#include <string>
#include <string_view>

class RunView;
class SessionLog;

// Where one SQL*Plus run hands its output: the session log (null until it is opened), the
// diagnostics list and the stop flag that a failed run sets.
struct RunHost {
    SessionLog* m_pLogFile;
    RunView& m_view;
    std::atomic<bool>& m_bStopRun;
};

// The hand-off at the end of a run, in this order: the transcript to the session log; its
// lines to the diagnostics list when it is not empty; the stop flag set when the result is
// not RUN_OK. Returns nResult.
int HandOffRun(const RunHost& host, std::string_view transcript, int nResult);

// The hand-off of a run whose child could not be started: a log entry and a row that say
// which program and why, the stop flag set. Returns RUN_START_FAILED.
int HandOffStartFailure(const RunHost& host, const std::string& strFailure);
