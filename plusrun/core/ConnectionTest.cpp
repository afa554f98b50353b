/*
 * Runs the connection test through ScriptRunner and turns its report into a ConnectionTestResult.
 * The script at nFirst is built into a SqlPlusCommand and run in the client folder; a denied logon
 * found in the output is promoted to RUN_LOGON_DENIED even when the run returned RUN_OK, and any
 * other result but RUN_OK becomes FAILED with a message from ConnectionTestMessage. LogonOf gives
 * the key that is compared between presses of Next, and ConnectionTestKeptNote gives the log line
 * for a kept test.
 */
#include "plusrun/core/ConnectionTest.h"

#include "plusrun/core/CommandLine.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/ScriptRunner.h"

namespace plusrun {

ConnectionTestResult RunConnectionTest(const AppState& app, bool bOsAuth,
                                       const ClientFileNames& names, ScriptRunner& runner,
                                       std::size_t nFirst) {
    ConnectionTestResult test;
    // A null list counts as empty, so the test never indexes a list that start-up hasn't created.
    if (!app.m_pScripts || nFirst >= app.m_pScripts->size()) {
        test.m_outcome = ConnectionTestResult::NO_SCRIPTS;
        test.m_strMessage = kMsgNoScripts;
        return test;
    }
    const SqlPlusCommand command =
        BuildSqlPlusCommand(names, app.m_nClientKind, bOsAuth, app.m_strOracleBin, app.m_strUser,
                            app.m_strPassword, app.m_strDatabase, (*app.m_pScripts)[nFirst]);
    // In the client folder, as every other script runs: a relative @file or SPOOL means
    // the same in all of them.
    test.m_nResult = runner.RunSqlPlus(command, app.m_strOracleBin);
    // Error lines are copied whatever the outcome, so a passed test still reports the first
    // script's error lines.
    test.m_nErrorLines = runner.LastRun().m_nErrorLines;
    // A refused session stops the load like the recognised errors do: every later script
    // would be refused too.
    if (test.m_nResult == RUN_OK && !runner.LastRun().m_strLogonDenied.empty()) {
        test.m_nResult = RUN_LOGON_DENIED;
        test.m_strMessage = "ERROR:\n" + runner.LastRun().m_strLogonDenied;
        test.m_outcome = ConnectionTestResult::FAILED;
        return test;
    }
    if (test.m_nResult != RUN_OK) {
        test.m_outcome = ConnectionTestResult::FAILED;
        // Example: RUN_ORA_01017 gives the fixed ORA-01017 text, while RUN_START_FAILED appends
        // the report's failure text to its own line.
        test.m_strMessage = ConnectionTestMessage(test.m_nResult, runner.LastRun().m_strFailure);
    }
    return test;
}

TestedLogon LogonOf(const AppState& app, bool bOsAuth) {
    // With OS authentication the user name typed is not used.
    return TestedLogon{app.m_strDatabase, bOsAuth ? std::string() : app.m_strUser, bOsAuth};
}

std::string ConnectionTestKeptNote(const std::string& strScript) {
    return "Connection test kept: " + strScript +
           " already ran against this database with this logon and is not run again\n";
}

std::string ConnectionTestMessage(int nResult, const std::string& strFailure) {
    switch (nResult) {
    case RUN_ORA_12154:
        return "ERROR:\nORA-12154: TNS:could not resolve the connect identifier specified";
    case RUN_ORA_01017:
        return "ERROR:\nORA-01017: Invalid username/password; logon denied";
    case RUN_BAD_PARAMETERS:
        return "ERROR:\nInvalid parametres are specified";
    case RUN_ORA_12514:
        return "ERROR:\nORA-12514: TNS:listener does not currently know of service requested "
               "in connect descriptor";
    case RUN_ORA_28009:
        return "ERROR:\nORA-28009: Connection to sys should be as sysdba or sysoper";
    case RUN_ORA_12203:
        return "ERROR:\nORA-12203: TNS: unable to connect to destination";
    case RUN_ORA_01031:
        return "ERROR:\nORA-01031: Insufficient privileges";
    case RUN_START_FAILED:
        return "ERROR:\nSQL*Plus could not be started\n" + strFailure;
    case RUN_SCRIPT_NOT_OPENED:
    case RUN_CLIENT_SIGNALLED:
    case RUN_SCRIPT_NOT_REGULAR:
    case RUN_KILLED_BY_USER:
        return "ERROR:\n" + strFailure;
    // Results without a case here, RUN_OK among them, give an empty string.
    default:
        return std::string();
    }
}

} // namespace plusrun
