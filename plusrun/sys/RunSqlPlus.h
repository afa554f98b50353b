#pragma once

#include "plusrun/core/RunHost.h"
#include "plusrun/core/ScriptRunner.h"

#include <string>

// Runs one SQL*Plus command line as a child process and reads its standard output in chunks
// of at most 4096 bytes. Each chunk goes at once to the run's session-log entry and to the
// diagnostics rows and is watched for the recognised texts. At the first one the child is
// killed and nothing more is read; otherwise the output runs to its end, whatever the
// child's exit status. Then the log entry is flushed, the stop flag set on a recognised
// text, and the result returned. The command line is split into arguments by the Windows
// rules and may be of any length; strWorkingDir (empty: ours) is set on the child only.
//
// A child that can't be started is a failure of its own: RUN_START_FAILED, with a log entry
// and a row that say which program and why (also in strStartFailure), and the stop flag set.
int RunSqlPlus(const RunHost& host, const std::string& strCommandLine,
               const std::string& strWorkingDir, std::string& strStartFailure);

// The runner port over RunSqlPlus, for the connection test and the script run.
class SqlPlusRunner : public ScriptRunner {
public:
    explicit SqlPlusRunner(const RunHost& host) : m_host(host) {}

    int RunSqlPlus(const std::string& strCommandLine, const std::string& strWorkingDir) override;
    std::string StartFailure() const override { return m_strStartFailure; }

private:
    RunHost m_host;
    std::string m_strStartFailure;
};
