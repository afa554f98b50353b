#pragma once

#include "plusrun/core/CommandLine.h"

#include <string>

namespace plusrun {

// What one SQL*Plus run leaves besides its result code.
struct RunReport {
    // Why the run failed beyond a recognised text: why SQL*Plus could not be started, or
    // the note on a script it could not open or on a client ended by a signal. Empty
    // otherwise.
    std::string m_strFailure;
    // Lines of the output that begin with an Oracle error prefix but hold no text of the
    // recognition table: errors that don't stop the run, counted so they aren't hidden.
    int m_nErrorLines = 0;
    // The first output line that denied the logon (DeniesLogon); empty when none did.
    std::string m_strLogonDenied;
};

// Runs SQL*Plus for one script: the runner port of the connection test and the script run.
// The real runner starts a child process; tests use fakes.
//
// Contract of RunSqlPlus, which blocks until the child's output has ended or a recognised
// text was seen (the child is then killed): it writes one session-log entry with the output,
// appends the output's lines to the diagnostics list (as they arrive), sets the stop flag
// when the result is not RUN_OK, and returns a RunResult code. strWorkingDir is the child's
// working directory; empty keeps the caller's. The calling process's own working directory
// never changes.
class ScriptRunner {
public:
    virtual ~ScriptRunner() = default;

    virtual int RunSqlPlus(const SqlPlusCommand& command, const std::string& strWorkingDir) = 0;

    // The report of the last RunSqlPlus.
    virtual const RunReport& LastRun() const = 0;
};

} // namespace plusrun
