#pragma once

#include "plusrun/core/RunHost.h"
#include "plusrun/core/ScriptRunner.h"

#include <string>

namespace plusrun {

// Runs one SQL*Plus command as a child process, its arguments each whole as built and the
// command's input (the password) as its standard input, and reads its standard output in
// chunks of at most 4096 bytes. Each chunk goes at once to the run's session-log entry and
// to the diagnostics rows, is watched for the recognised texts and has its error lines
// counted. At the first recognised text the child and everything it started are killed and
// nothing more is read; otherwise the output runs to its end, whatever the child's exit
// code. Then the log entry is flushed, the stop flag set on a recognised text, and the
// result returned. strWorkingDir (empty: ours) is set on the child only.
//
// A script SQL*Plus could not open (SP2-0310) and a child ended by a signal (killed,
// crashed) stop the run like a recognised text, each with a row and a log entry that name
// the script (RUN_SCRIPT_NOT_OPENED, RUN_CLIENT_SIGNALLED). A child that can't be started
// is a failure of its own: RUN_START_FAILED, with a log entry and a row that say which
// program and why, and the stop flag set. report receives the failure and the error lines.
int RunSqlPlus(const RunHost& host, const SqlPlusCommand& command, const std::string& strWorkingDir,
               RunReport& report);

// The runner port over RunSqlPlus, for the connection test and the script run.
class SqlPlusRunner : public ScriptRunner {
public:
    explicit SqlPlusRunner(const RunHost& host) : m_host(host) {}

    int RunSqlPlus(const SqlPlusCommand& command, const std::string& strWorkingDir) override;
    const RunReport& LastRun() const override { return m_report; }

private:
    RunHost m_host;
    RunReport m_report;
};

} // namespace plusrun
