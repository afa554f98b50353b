/*
 * Checks RunScriptsThread against a FakeRunner and a RecordingView, and the end-of-run text
 * helpers. The run skips the list's first script and runs the rest in order. For each one it
 * builds a client command line and writes the logon input. It records each call the run makes to
 * the progress view. It stops after a recognised error or when the shared stop flag is set, and it
 * appends a ScriptTally for every script that ran.
 */
#include "plusrun/core/ScriptRun.h"

#include "FakeRunner.h"
#include "tests/support/sqlplus/RecordingView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;

using ::testing::Each;
using ::testing::ElementsAre;
using ::testing::ElementsAreArray;

namespace {

// With m_strOracleBin "/ora/bin", CLIENT_SQLPLUS gives the program "/ora/bin/sqlplus" and
// CLIENT_PLUS80 gives "/ora/bin/plus80".
const ClientFileNames kNames{"/plus80", "/sqlplus", "/bin"};

class ScriptRunTest : public ::testing::Test {
protected:
    // Fills the list with /data/out/s1.sql up to sN.sql; since the run starts at the second entry,
    // N scripts lead to N-1 runner calls.
    void SetScripts(int nCount) {
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
        for (int i = 1; i <= nCount; ++i)
            m_app.m_pScripts->push_back("/data/out/s" + std::to_string(i) + ".sql");
    }
    int Run() {
        // Every piece of fixture state goes in by reference, so the tests can read what the run
        // changed afterwards.
        return RunScriptsThread(m_app, m_bOsAuth, kNames, m_runner, m_view, m_bStopRun, m_tallies);
    }

    AppState m_app;
    bool m_bOsAuth = true;
    std::atomic<bool> m_bStopRun{false};
    std::vector<ScriptTally> m_tallies;
    // Declared after m_bStopRun so that, by member order, the flag is built before the fake keeps
    // a reference to it; a fake run can then set it.
    FakeRunner m_runner{m_bStopRun};
    RecordingView m_view;

    // The defaults are OS authentication with the sqlplus client, which the tests expect to give
    // the logon "sys@ORCL as sysdba".
    void SetUp() override {
        m_app.m_strOracleBin = "/ora/bin";
        m_app.m_nClientKind = CLIENT_SQLPLUS;
        m_app.m_strDatabase = "ORCL";
    }
};

// The progress range is still set to 1, but no step, text or stop follows.
TEST_F(ScriptRunTest, OneScriptRunsNothing) {
    SetScripts(1);
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_TRUE(m_runner.m_commandLines.empty());
    EXPECT_THAT(m_view.m_calls, ElementsAre("range 1", "show", "hide", "scroll"));
    EXPECT_FALSE(m_bStopRun);
}

// A null m_pScripts counts as an empty list, so the range is 0.
TEST_F(ScriptRunTest, NoScriptListRunsNothing) {
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_THAT(m_view.m_calls, ElementsAre("range 0", "show", "hide", "scroll"));
}

// Each run adds step, scroll and then the text "(k/N)", where k is the 1-based list position; with
// 3 scripts that gives (2/3) and (3/3).
TEST_F(ScriptRunTest, RunsTheSecondToTheLastScriptInTheClientFolder) {
    SetScripts(3);
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_THAT(m_runner.m_commandLines,
                ElementsAre("[/ora/bin/sqlplus] [sys@ORCL as sysdba] [@/data/out/s2.sql]",
                            "[/ora/bin/sqlplus] [sys@ORCL as sysdba] [@/data/out/s3.sql]"));
    EXPECT_THAT(m_runner.m_inputs, Each(std::string("qoz\n")));
    EXPECT_THAT(m_runner.m_workingDirs, Each(std::string("/ora/bin")));
    EXPECT_THAT(m_view.m_calls,
                ElementsAre("range 3", "show", "step", "scroll", "text Common progress (2/3)",
                            "step", "scroll", "text Common progress (3/3)", "hide", "scroll"));
}

// Database authentication passes user@database with no "as sysdba" on the command line; the
// password reaches the child only as input, followed by a line end.
TEST_F(ScriptRunTest, DatabaseAuthenticationUsesTheTypedLogon) {
    SetScripts(2);
    m_bOsAuth = false;
    m_app.m_nClientKind = CLIENT_PLUS80;
    m_app.m_strUser = "scott";
    m_app.m_strPassword = "tiger";
    Run();
    EXPECT_THAT(m_runner.m_commandLines,
                ElementsAre("[/ora/bin/plus80] [scott@ORCL] [@/data/out/s2.sql]"));
    EXPECT_THAT(m_runner.m_inputs, ElementsAre("tiger\n"));
}

TEST_F(ScriptRunTest, RecognisedErrorStopsBeforeTheNextScript) {
    SetScripts(4);
    // m_results is indexed by runner call, not by list position.
    m_runner.m_results[0] = RUN_ORA_01031; // the run's first script, the list's second
    EXPECT_EQ(Run(), RUN_ORA_01031);
    EXPECT_EQ(m_runner.m_commandLines.size(), 1u);
    EXPECT_THAT(m_view.m_calls, ElementsAre("range 4", "show", "step", "scroll",
                                            "text Common progress (2/4)", "hide"));
    EXPECT_TRUE(m_bStopRun);
}

// No script is left to skip, so the view ends as after a clean run with hide and scroll, yet the
// error is still returned.
TEST_F(ScriptRunTest, ErrorInTheLastScriptEndsNormally) {
    SetScripts(3);
    m_runner.m_results[1] = RUN_START_FAILED;
    EXPECT_EQ(Run(), RUN_START_FAILED);
    EXPECT_EQ(m_runner.m_commandLines.size(), 2u);
    EXPECT_THAT(m_view.m_calls,
                ElementsAre("range 3", "show", "step", "scroll", "text Common progress (2/3)",
                            "step", "scroll", "text Common progress (3/3)", "hide", "scroll"));
}

// The script that was running finishes and no further one starts; the result stays RUN_OK and the
// view ends on hide after (3/5) with no final scroll.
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

// A flag already set means nothing runs; the flag is not reset and no tally is added.
TEST_F(ScriptRunTest, StopRequestedBeforeTheFirstScriptIsKept) {
    SetScripts(3);
    m_bStopRun = true;
    EXPECT_EQ(Run(), RUN_OK);
    EXPECT_TRUE(m_runner.m_commandLines.empty());
    EXPECT_TRUE(m_bStopRun);
    EXPECT_TRUE(m_tallies.empty());
}

// Tallies are appended to the vector the caller passes in, so the existing s1 entry stays at index
// 0. ScriptsDone counts the two RUN_OK entries (s1 and s2), and ErrorLinesOf adds 1 + 2 + 0 = 3.
TEST_F(ScriptRunTest, EachScriptThatRanIsTallied) {
    SetScripts(4);
    m_runner.m_errorLines[0] = 2;
    m_runner.m_results[1] = RUN_SCRIPT_NOT_OPENED;
    m_tallies.push_back(ScriptTally{"/data/out/s1.sql", RUN_OK, 1});
    EXPECT_EQ(Run(), RUN_SCRIPT_NOT_OPENED);
    ASSERT_EQ(m_tallies.size(), 3u);
    EXPECT_EQ(m_tallies[1].m_strScript, "/data/out/s2.sql");
    EXPECT_EQ(m_tallies[1].m_nErrorLines, 2);
    EXPECT_EQ(m_tallies[2].m_strScript, "/data/out/s3.sql");
    EXPECT_EQ(m_tallies[2].m_nResult, RUN_SCRIPT_NOT_OPENED);
    EXPECT_EQ(ScriptsDone(m_tallies), 2u);
    EXPECT_EQ(ErrorLinesOf(m_tallies), 3);
}

struct SummaryCase {
    const char* what;
    std::vector<ScriptTally> tallies;
    const char* summary;
};

// Names are shown relative to the given folder ("/out/"), and a script outside it keeps its full
// path. A script with no error lines is left out. A short run that ends without an error is put
// down to the given cancel text.
TEST(RunSummaryTest, SaysHowTheRunWent) {
    const SummaryCase cases[] = {
        {"clean", {{"/out/a.sql", RUN_OK, 0}, {"/out/b.sql", RUN_OK, 0}}, "2 scripts"},
        {"error lines",
         {{"/out/a.sql", RUN_OK, 1}, {"/out/sub/b.sql", RUN_OK, 0}, {"/out/c.sql", RUN_OK, 2}},
         "3 scripts, 1 error line in a.sql, 2 error lines in c.sql"},
        {"stopped",
         {{"/out/a.sql", RUN_OK, 0}, {"/out/b.sql", RUN_ORA_01031, 0}},
         "1 of 3 scripts, stopped by ORA-01031 in b.sql"},
        {"not opened",
         {{"/out/a.sql", RUN_OK, 3}, {"/else/b.sql", RUN_SCRIPT_NOT_OPENED, 0}},
         "1 of 3 scripts, stopped by SP2-0310 in /else/b.sql, 3 error lines in a.sql"},
        {"signal",
         {{"/out/a.sql", RUN_CLIENT_SIGNALLED, 0}},
         "0 of 3 scripts, stopped by a signal in a.sql"},
        {"cancel", {{"/out/a.sql", RUN_OK, 0}}, "1 of 3 scripts, stopped by Ctrl-C"},
    };
    for (const SummaryCase& c : cases) {
        // Only the "clean" case has a tally for every script; every other case leaves the run
        // short of 3.
        const std::size_t nScripts = std::string(c.what) == "clean" ? 2 : 3;
        EXPECT_EQ(RunSummary(c.tallies, nScripts, "/out/", "Ctrl-C"), c.summary) << c.what;
    }
}

TEST(ScriptRunEndTest, EndRowsAndLogPath) {
    RecordingView view;
    // LogPath appends the fixed name plusrun.log to the folder, and AddEndRows adds a separator
    // row before the path row.
    AddEndRows(view, LogPath("/data/out/"));
    EXPECT_THAT(view.m_rows, ElementsAre("------", "Log-file saved to : /data/out/plusrun.log"));
    EXPECT_EQ(ProgressText(3, 12), "Common progress (3/12)");
}

} // namespace
