#pragma once

#include "plusrun/core/CommandLine.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"
#include "plusrun/sys/RunSqlPlus.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/RecordingView.h"
#include "tests/support/sqlplus/StandIn.h"

#include <gtest/gtest.h>

#include <atomic>
#include <regex>
#include <string>
#include <vector>

// A SQL*Plus run of the stand-in, logged to a session log in a scratch folder.

inline const std::string kStamp = R"(\[[0-9:]{8}-[0-9]{2,3}\] )";

class RunSqlPlusTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_log.Open(m_folder.Path() + "plusrun.log")); }

    // Runs the stand-in on a script of directives, logged on as x@db with the password y.
    int RunScript(const std::string& script, const std::string& strWorkingDir = "") {
        const std::string path = m_folder.Write("script.sql", script);
        return Run({StandInPath(), "x@db", "@" + path}, strWorkingDir, "y\n");
    }
    int Run(std::vector<std::string> args, const std::string& strWorkingDir = "",
            const std::string& input = "") {
        const std::string script = args.size() > 2 ? args[2].substr(1) : "";
        return m_runner.RunSqlPlus(plusrun::SqlPlusCommand{std::move(args), input, script},
                                   strWorkingDir);
    }
    // The log without its one time stamp.
    std::string LoggedTranscript() {
        const std::string log = m_folder.Read("plusrun.log");
        std::smatch match;
        EXPECT_TRUE(std::regex_search(log, match, std::regex("^" + kStamp))) << log;
        return log.substr(match.length());
    }

    ScratchFolder m_folder;
    plusrun::SessionLog m_log;
    RecordingView m_view;
    std::atomic<bool> m_bStopRun{false};
    plusrun::SqlPlusRunner m_runner{plusrun::RunHost{&m_log, m_view, m_bStopRun}};
};

// Whether no process pid runs any more (after its end was waited for).
bool ProcessIsGone(int pid);
