#include "plusrun/core/RunHost.h"

#include "plusrun/core/OutputLines.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

int HandOffStartFailure(const RunHost& host, const std::string& strFailure) {
    const std::string text = "SQL*Plus could not be started: " + strFailure + "\n";
    WriteLog(host.m_pLogFile, text);
    ShowOutputLines(host.m_view, text);
    host.m_bStopRun = true;
    return RUN_START_FAILED;
}
