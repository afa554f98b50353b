#include "plusrun/core/RunOutput.h"

#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

RunOutput::RunOutput(const RunHost& host) : m_host(host), m_rows(host.m_view) {
    BeginLogEntry(m_host.m_pLogFile);
}

int RunOutput::Add(std::string_view bytes) {
    int result = RUN_OK;
    for (std::size_t at = 0; at < bytes.size() && result == RUN_OK; at += kChunkSize)
        result = AddChunk(bytes.substr(at, kChunkSize));
    return result;
}

int RunOutput::AddChunk(std::string_view chunk) {
    chunk = chunk.substr(0, chunk.find('\0'));
    AppendLogEntry(m_host.m_pLogFile, chunk);
    m_rows.Add(chunk);
    return m_scanner.Scan(chunk);
}

int RunOutput::Finish(int nResult) {
    m_rows.Finish();
    EndLogEntry(m_host.m_pLogFile);
    if (nResult != RUN_OK)
        m_host.m_bStopRun = true;
    return nResult;
}
