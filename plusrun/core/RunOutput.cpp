#include "plusrun/core/RunOutput.h"

#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

#include <algorithm>

RunOutput::RunOutput(const RunHost& host) : m_host(host), m_rows(host.m_view) {
    BeginLogEntry(m_host.m_pLogFile);
}

int RunOutput::Add(std::string_view bytes) {
    int result = RUN_OK;
    // What goes to the log is written in as few pieces as the NUL bytes allow.
    std::size_t logFrom = 0;
    std::size_t at = 0;
    while (at < bytes.size() && result == RUN_OK) {
        const std::size_t end = std::min(at + kChunkSize, bytes.size());
        std::string_view chunk = bytes.substr(at, end - at);
        const std::size_t nul = chunk.find('\0');
        if (nul != std::string_view::npos) {
            chunk = chunk.substr(0, nul);
            AppendLogEntry(m_host.m_pLogFile, bytes.substr(logFrom, at + nul - logFrom));
            logFrom = end;
        }
        m_rows.Add(chunk);
        result = m_scanner.Scan(chunk);
        at = end;
    }
    if (logFrom < at)
        AppendLogEntry(m_host.m_pLogFile, bytes.substr(logFrom, at - logFrom));
    return result;
}

int RunOutput::Finish(int nResult) {
    m_rows.Finish();
    EndLogEntry(m_host.m_pLogFile);
    if (nResult != RUN_OK)
        m_host.m_bStopRun = true;
    return nResult;
}
