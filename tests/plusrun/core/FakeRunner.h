#pragma once

#include "plusrun/core/RunResult.h"
#include "plusrun/core/ScriptRunner.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

using namespace plusrun;

// A ScriptRunner that records each call and answers with a scripted result, error-line
// count and logon-denying line per call (RUN_OK and none by default), keeping the runner's
// contract: a result other than RUN_OK sets the stop flag. m_onRun, when set, runs during the call
// (a user's cancel, say). Each command is recorded as its arguments in brackets, then its input.
class FakeRunner : public ScriptRunner {
public:
    explicit FakeRunner(std::atomic<bool>& bStopRun) : m_bStopRun(bStopRun) {}

    int RunSqlPlus(const SqlPlusCommand& command, const std::string& strWorkingDir) override {
        const int call = static_cast<int>(m_commandLines.size());
        std::string line;
        for (const std::string& arg : command.m_args)
            line += (line.empty() ? "[" : " [") + arg + "]";
        m_commandLines.push_back(line);
        m_inputs.push_back(command.m_strInput);
        m_workingDirs.push_back(strWorkingDir);
        if (m_onRun)
            m_onRun(call);
        const auto scripted = m_results.find(call);
        const int result = scripted == m_results.end() ? RUN_OK : scripted->second;
        m_report = RunReport();
        m_report.m_strFailure = result == RUN_START_FAILED ? "/ora/bin/sqlplus: No such file" : "";
        const auto lines = m_errorLines.find(call);
        m_report.m_nErrorLines = lines == m_errorLines.end() ? 0 : lines->second;
        const auto denied = m_logonDenied.find(call);
        m_report.m_strLogonDenied = denied == m_logonDenied.end() ? "" : denied->second;
        if (result != RUN_OK)
            m_bStopRun = true;
        return result;
    }
    const RunReport& LastRun() const override { return m_report; }

    std::map<int, int> m_results;
    std::map<int, int> m_errorLines;
    std::map<int, std::string> m_logonDenied;
    std::function<void(int)> m_onRun;
    std::vector<std::string> m_commandLines;
    std::vector<std::string> m_inputs;
    std::vector<std::string> m_workingDirs;

private:
    std::atomic<bool>& m_bStopRun;
    RunReport m_report;
};
