/*
 * Feeds a run's output both to the diagnostics rows and to the recognition scanner, and copies it
 * to the session log as one entry, opened by the constructor and closed by Finish.
 */
#include "plusrun/core/RunOutput.h"

#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

namespace plusrun {

RunOutput::RunOutput(const RunHost& host) : m_host(host), m_rows(host.m_view) {
    BeginLogEntry(m_host.m_pLogFile);
}

int RunOutput::Add(std::string_view bytes) {
    int result = RUN_OK;
    std::size_t at = 0;
    // Stops at the first chunk that holds a recognised text; bytes after that chunk reach neither
    // the rows, the scanner nor the log.
    while (at < bytes.size() && result == RUN_OK) {
        const std::string_view chunk = bytes.substr(at, kChunkSize);
        m_rows.Add(chunk);
        result = m_scanner.Scan(chunk);
        at += chunk.size();
    }
    // What goes to the log is written in one piece.
    AppendLogEntry(m_host.m_pLogFile, bytes.substr(0, at));
    return result;
}

int RunOutput::Finish(int nResult) {
    m_rows.Finish();
    EndLogEntry(m_host.m_pLogFile);
    if (nResult != RUN_OK)
        m_host.m_bStopRun = true;
    return nResult;
}

} // namespace plusrun
