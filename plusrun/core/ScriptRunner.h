#pragma once

#include <string>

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

    virtual int RunSqlPlus(const std::string& strCommandLine, const std::string& strWorkingDir) = 0;

    // Why the last RunSqlPlus returned RUN_START_FAILED (which program, which error); empty
    // after any other result.
    virtual std::string StartFailure() const = 0;
};
