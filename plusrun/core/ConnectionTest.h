#pragma once

#include "plusrun/core/AppState.h"
#include "plusrun/core/ClientKind.h"

#include <string>

namespace plusrun {

class ScriptRunner;

// The connection test: the first script of the list, run for real in the client folder (as
// every script is) when the user leaves the connection page. The wizard and the batch mode
// share it; each shows the message its own way.
struct ConnectionTestResult {
    enum Outcome {
        PASSED,
        // The list is empty: message kMsgNoScripts, nothing ran.
        NO_SCRIPTS,
        // A recognised error, a denied logon, SQL*Plus could not be started or open the
        // script, or it was ended by a signal: the message to show under
        // kCaptionConnectionProblem.
        FAILED,
    };
    Outcome m_outcome = PASSED;
    int m_nResult = 0;
    std::string m_strMessage;
    // The first script's error lines that didn't stop it (RunReport).
    int m_nErrorLines = 0;
};

// Runs the test with the logon values already copied into `app`: the script at nFirst, where
// the load starts (NO_SCRIPTS when the list ends before it).
ConnectionTestResult RunConnectionTest(const AppState& app, bool bOsAuth,
                                       const ClientFileNames& names, ScriptRunner& runner,
                                       std::size_t nFirst = 0);

// What a passed test ran against: the database, the authentication and, with database
// authentication, the user. The first script is real work (it may load a table), so it runs
// once per logon: a later Next with the same logon keeps the passed test.
struct TestedLogon {
    std::string m_strDatabase;
    std::string m_strUser;
    bool m_bOsAuth = true;
    bool operator==(const TestedLogon&) const = default;
};

TestedLogon LogonOf(const AppState& app, bool bOsAuth);

// The session log's line when a test is kept instead of run again.
std::string ConnectionTestKeptNote(const std::string& strScript);

// The message for a result other than RUN_OK; strFailure is the run's RunReport failure,
// used for the results that have one (a failed start, a script not opened, a signal).
std::string ConnectionTestMessage(int nResult, const std::string& strFailure);

} // namespace plusrun
