#include "plusrun/core/ScriptRun.h"

#include "FakeRunner.h"
#include "tests/support/sqlplus/RecordingView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

const ClientFileNames kNames{"/plus80", "/sqlplus", "/bin"};

class ScriptRunTest : public ::testing::Test {
protected:
    void SetScripts(int nCount) {
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
        for (int i = 1; i <= nCount; ++i)
            m_app.m_pScripts->push_back("/data/out/s" + std::to_string(i) + ".sql");
    }
    int Run() { return RunScriptsThread(m_app, m_bOsAuth, kNames, m_runner, m_view, m_bStopRun); }

    AppState m_app;
    bool m_bOsAuth = true;
    std::atomic<bool> m_bStopRun{true};
    FakeRunner m_runner{m_bStopRun};
    RecordingView m_view;

    void SetUp() override {
        m_app.m_strOracleBin = "/ora/bin";
        m_app.m_nClientKind = CLIENT_SQLPLUS;
        m_app.m_strDatabase = "ORCL";
    }
};

TEST_F(ScriptRunTest, OneScriptRunsNothing) {
    SetScripts(1);
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_TRUE(m_runner.m_commandLines.empty());
    EXPECT_THAT(m_view.m_calls, ElementsAre("range 1", "show", "hide", "scroll"));
    EXPECT_FALSE(m_bStopRun);
}

TEST_F(ScriptRunTest, NoScriptListRunsNothing) {
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_THAT(m_view.m_calls, ElementsAre("range 0", "show", "hide", "scroll"));
}

TEST_F(ScriptRunTest, RunsTheSecondToTheLastScriptInTheClientFolder) {
    SetScripts(3);
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_THAT(m_runner.m_commandLines,
                ElementsAre("/ora/bin/sqlplus \"sys/qoz@ORCL as sysdba\" \"@/data/out/s2.sql\"",
                            "/ora/bin/sqlplus \"sys/qoz@ORCL as sysdba\" \"@/data/out/s3.sql\""));
    EXPECT_THAT(m_runner.m_workingDirs, Each(std::string("/ora/bin")));
    EXPECT_THAT(m_view.m_calls,
                ElementsAre("range 3", "show", "step", "scroll", "text Common progress (2/3)",
                            "step", "scroll", "text Common progress (3/3)", "hide", "scroll"));
}

TEST_F(ScriptRunTest, DatabaseAuthenticationUsesTheTypedLogon) {
    SetScripts(2);
    m_bOsAuth = false;
    m_app.m_nClientKind = CLIENT_PLUS80;
    m_app.m_strUser = "scott";
    m_app.m_strPassword = "tiger";
    Run();
    EXPECT_THAT(m_runner.m_commandLines,
                ElementsAre("/ora/bin/plus80 scott/tiger@ORCL \"@/data/out/s2.sql\""));
}

TEST_F(ScriptRunTest, RecognisedErrorStopsBeforeTheNextScript) {
    SetScripts(4);
    m_runner.m_results[0] = RUN_ORA_01031; // the run's first script, the list's second
    EXPECT_EQ(Run(), RUN_ORA_01031);
    EXPECT_EQ(m_runner.m_commandLines.size(), 1u);
    EXPECT_THAT(m_view.m_calls, ElementsAre("range 4", "show", "step", "scroll",
                                            "text Common progress (2/4)", "hide"));
    EXPECT_TRUE(m_bStopRun);
}

TEST_F(ScriptRunTest, ErrorInTheLastScriptEndsNormally) {
    SetScripts(3);
    m_runner.m_results[1] = RUN_START_FAILED;
    EXPECT_EQ(Run(), RUN_START_FAILED);
    EXPECT_EQ(m_runner.m_commandLines.size(), 2u);
    EXPECT_THAT(m_view.m_calls,
                ElementsAre("range 3", "show", "step", "scroll", "text Common progress (2/3)",
                            "step", "scroll", "text Common progress (3/3)", "hide", "scroll"));
}

TEST_F(ScriptRunTest, CancelLetsTheScriptInProgressEnd) {
    SetScripts(5);
    // Cancel while the list's third script runs (the run's second call).
    m_runner.m_onRun = [this](int call) {
        if (call == 1)
            m_bStopRun = true;
    };
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_EQ(m_runner.m_commandLines.size(), 2u);
    EXPECT_EQ(m_view.m_calls.back(), "hide");
    EXPECT_EQ(m_view.m_calls[m_view.m_calls.size() - 2], "text Common progress (3/5)");
}

TEST_F(ScriptRunTest, StopFlagIsClearedWhenTheRunStarts) {
    SetScripts(2);
    ASSERT_TRUE(m_bStopRun);
    Run();
    EXPECT_EQ(m_runner.m_commandLines.size(), 1u);
}

TEST(ScriptRunEndTest, EndRowsAndLogPath) {
    RecordingView view;
    AddEndRows(view, LogPath("/data/out/"));
    EXPECT_THAT(view.m_rows, ElementsAre("------", "Log-file saved to : /data/out/plusrun.log"));
    EXPECT_EQ(ProgressText(3, 12), "Common progress (3/12)");
}

} // namespace
