#include "plusrun/core/RunHost.h"

#include "plusrun/core/OutputLines.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

int HandOffRun(const RunHost& host, std::string_view transcript, int nResult) {
    WriteLog(host.m_pLogFile, transcript);
    if (!transcript.empty())
        ShowOutputLines(host.m_view, transcript);
    if (nResult != RUN_OK)
        host.m_bStopRun = true;
    return nResult;
}

int HandOffStartFailure(const RunHost& host, const std::string& strFailure) {
    return HandOffRun(host, "SQL*Plus could not be started: " + strFailure + "\n",
                      RUN_START_FAILED);
}
