#pragma once

#include "plusrun/core/RunResult.h"
#include "plusrun/core/ScriptRunner.h"

#include <atomic>
#include <functional>
#include <map>
#include <string>
#include <vector>

// A ScriptRunner that records each call and answers with a scripted result per call
// (RUN_OK by default), keeping the runner's contract: a result other than RUN_OK sets the
// stop flag. m_onRun, when set, runs during the call (a user's cancel, say).
class FakeRunner : public ScriptRunner {
public:
    explicit FakeRunner(std::atomic<bool>& bStopRun) : m_bStopRun(bStopRun) {}

    int RunSqlPlus(const std::string& strCommandLine, const std::string& strWorkingDir) override {
        const int call = static_cast<int>(m_commandLines.size());
        m_commandLines.push_back(strCommandLine);
        m_workingDirs.push_back(strWorkingDir);
        if (m_onRun)
            m_onRun(call);
        const auto scripted = m_results.find(call);
        const int result = scripted == m_results.end() ? RUN_OK : scripted->second;
        m_strStartFailure = result == RUN_START_FAILED ? "/ora/bin/sqlplus: No such file" : "";
        if (result != RUN_OK)
            m_bStopRun = true;
        return result;
    }
    std::string StartFailure() const override { return m_strStartFailure; }

    std::map<int, int> m_results;
    std::function<void(int)> m_onRun;
    std::vector<std::string> m_commandLines;
    std::vector<std::string> m_workingDirs;

private:
    std::atomic<bool>& m_bStopRun;
    std::string m_strStartFailure;
};
