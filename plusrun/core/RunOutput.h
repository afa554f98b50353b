#pragma once

#include "plusrun/core/OutputLines.h"
#include "plusrun/core/OutputScanner.h"
#include "plusrun/core/RunHost.h"

#include <string_view>

namespace plusrun {

// One SQL*Plus run's output as it is read. It is taken in chunks of at most 4096 bytes: each
// chunk goes at once, every byte of it (NUL bytes too), to the run's session-log entry and
// to the diagnostics rows, is watched for the recognised texts and has its error lines
// counted; a recognised text ends the run after the chunk that completes it. Nothing is held
// but the few bytes a split text or an unfinished line needs (a line is shown in pieces when
// it grows too long), so any amount of output costs time in proportion to its size and
// memory that doesn't grow with it.
class RunOutput {
public:
    // Begins the log entry: its time stamp is the run's start.
    explicit RunOutput(const RunHost& host);

    // Bytes as read from the child, in any amount. Returns the code of the recognised text
    // the output now holds, or RUN_OK; after a code the rest of the bytes is dropped and the
    // caller stops reading.
    int Add(std::string_view bytes);

    static constexpr std::size_t kChunkSize = 4096;

    // The output has ended (or the child was stopped): shows the last line, flushes the
    // log entry and sets the stop flag when nResult is not RUN_OK. Returns nResult.
    int Finish(int nResult);

    // The error lines counted so far (IsErrorLine).
    int ErrorLines() const { return m_rows.ErrorLines(); }
    // The first line that denied the logon; empty when none did.
    const std::string& LogonDenied() const { return m_rows.LogonDenied(); }

private:
    RunHost m_host;
    OutputScanner m_scanner;
    OutputRows m_rows;
};

} // namespace plusrun
