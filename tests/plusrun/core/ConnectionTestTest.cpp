/*
 * Checks RunConnectionTest, which runs the first script of the list through a ScriptRunner with
 * the chosen client. It turns the runner's result and report into an outcome, a result code, a
 * message and an error-line count. A FakeRunner stands in for the client: it records each command
 * and answers with scripted results. One runner serves every call in a test, so calls are numbered
 * in order, and the scripted maps are keyed by that number.
 */
#include "plusrun/core/ConnectionTest.h"

#include "FakeRunner.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

const ClientFileNames kNames{"/plus80", "/sqlplus", "/bin"};

class ConnectionTestTest : public ::testing::Test {
protected:
    void SetUp() override {
        m_app.m_strOracleBin = "/ora/bin";
        m_app.m_nClientKind = CLIENT_PLUS80;
        m_app.m_strDatabase = "ORCL";
        // Two scripts are listed, so the test can show that only the first one runs.
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>(
            std::vector<std::string>{"/out/first.sql", "/out/second.sql"});
    }

    AppState m_app;
    // The FakeRunner sets this flag on any result other than RUN_OK.
    std::atomic<bool> m_bStopRun{false};
    FakeRunner m_runner{m_bStopRun};
};

TEST_F(ConnectionTestTest, RunsTheFirstScriptInTheClientFolder) {
    // true selects OS authentication, so the fixed plus80 logon replaces the app's user and the
    // fixed password arrives as input.
    const ConnectionTestResult test = RunConnectionTest(m_app, true, kNames, m_runner);
    EXPECT_EQ(test.m_outcome, ConnectionTestResult::PASSED);
    EXPECT_EQ(test.m_nResult, RUN_OK);
    EXPECT_EQ(test.m_strMessage, "");
    ASSERT_EQ(m_runner.m_commandLines.size(), 1u);
    EXPECT_EQ(m_runner.m_commandLines[0], "[/ora/bin/plus80] [system@ORCL] [@/out/first.sql]");
    EXPECT_EQ(m_runner.m_inputs[0], "vintner\n");
    // The client runs with its own bin folder as working directory.
    EXPECT_EQ(m_runner.m_workingDirs[0], "/ora/bin");
    EXPECT_EQ(test.m_nErrorLines, 0);

    // The second call (index 1) is scripted to count two error lines, and that count comes back in
    // m_nErrorLines.
    m_runner.m_errorLines[1] = 2;
    EXPECT_EQ(RunConnectionTest(m_app, true, kNames, m_runner).m_nErrorLines, 2);
}

TEST_F(ConnectionTestTest, EmptyListRunsNothing) {
    // An empty list and a missing list both give NO_SCRIPTS, and neither calls the runner.
    m_app.m_pScripts->clear();
    const ConnectionTestResult test = RunConnectionTest(m_app, true, kNames, m_runner);
    EXPECT_EQ(test.m_outcome, ConnectionTestResult::NO_SCRIPTS);
    EXPECT_EQ(test.m_strMessage, "No scripts to execute");
    EXPECT_TRUE(m_runner.m_commandLines.empty());

    m_app.m_pScripts.reset();
    EXPECT_EQ(RunConnectionTest(m_app, true, kNames, m_runner).m_outcome,
              ConnectionTestResult::NO_SCRIPTS);
}

struct MessageCase {
    int nResult;
    const char* message;
};

TEST_F(ConnectionTestTest, EachResultHasItsMessage) {
    const MessageCase cases[] = {
        {RUN_ORA_12154,
         "ERROR:\nORA-12154: TNS:could not resolve the connect identifier specified"},
        {RUN_ORA_01017, "ERROR:\nORA-01017: Invalid username/password; logon denied"},
        {RUN_BAD_PARAMETERS, "ERROR:\nInvalid parametres are specified"},
        {RUN_ORA_12514, "ERROR:\nORA-12514: TNS:listener does not currently know of service "
                        "requested in connect descriptor"},
        {RUN_ORA_28009, "ERROR:\nORA-28009: Connection to sys should be as sysdba or sysoper"},
        {RUN_ORA_12203, "ERROR:\nORA-12203: TNS: unable to connect to destination"},
        {RUN_ORA_01031, "ERROR:\nORA-01031: Insufficient privileges"},
        {RUN_START_FAILED, "ERROR:\nSQL*Plus could not be started\n/ora/bin/sqlplus: No such file"},
    };
    for (const MessageCase& c : cases) {
        // Keying the result by the number of calls so far scripts exactly the next call, since the
        // runner and its history carry over between iterations.
        m_runner.m_results[static_cast<int>(m_runner.m_commandLines.size())] = c.nResult;
        const ConnectionTestResult test = RunConnectionTest(m_app, false, kNames, m_runner);
        EXPECT_EQ(test.m_outcome, ConnectionTestResult::FAILED);
        EXPECT_EQ(test.m_nResult, c.nResult);
        EXPECT_EQ(test.m_strMessage, c.message);
    }
}

// Output that denies the logon fails the test even when the runner saw nothing it knows;
// the error lines it counted alone do not.
TEST_F(ConnectionTestTest, ADeniedLogonFailsTheTest) {
    // The denying line comes from the report while the result stays RUN_OK; the test turns it into
    // RUN_LOGON_DENIED and shows that line after "ERROR:".
    m_runner.m_logonDenied[0] = "ORA-01005: null password given; logon denied";
    m_runner.m_errorLines[0] = 1;
    ConnectionTestResult test = RunConnectionTest(m_app, false, kNames, m_runner);
    EXPECT_EQ(test.m_outcome, ConnectionTestResult::FAILED);
    EXPECT_EQ(test.m_nResult, RUN_LOGON_DENIED);
    EXPECT_EQ(test.m_strMessage, "ERROR:\nORA-01005: null password given; logon denied");
    EXPECT_EQ(StopCause(test.m_nResult), "a denied logon");

    // Call 1 has an error line but no denying line, so the test passes and keeps the count.
    m_runner.m_errorLines[1] = 1;
    test = RunConnectionTest(m_app, false, kNames, m_runner);
    EXPECT_EQ(test.m_outcome, ConnectionTestResult::PASSED);
    EXPECT_EQ(test.m_nErrorLines, 1);
}

} // namespace

// For these two codes the message is the runner's note after the "ERROR:" line instead of a fixed
// text.
TEST(ConnectionTestMessageTest, ScriptNotOpenedAndSignalShowTheRunnersNote) {
    EXPECT_EQ(ConnectionTestMessage(RUN_SCRIPT_NOT_OPENED, "Stopped: not opened"),
              "ERROR:\nStopped: not opened");
    EXPECT_EQ(ConnectionTestMessage(RUN_CLIENT_SIGNALLED, "Stopped: signal 9"),
              "ERROR:\nStopped: signal 9");
}
