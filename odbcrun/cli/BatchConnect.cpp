/*
 * Turns the batch options into a live connection on the chosen database: GetPassword finds the
 * password for --user, Connect opens the ODBC connection with it, and SelectDatabase runs the
 * create and use statements on that connection. The password is held as UTF-8 between the first
 * two. Connect prefers a whole connect string, then a login, then a trusted connection.
 */
#include "odbcrun/cli/BatchConnect.h"

#include "common/cli/ProcessPassword.h"
#include "odbcrun/core/server/DatabaseStatements.h"
#include "odbcrun/core/text/TextCodec.h"

namespace odbcrun {

bool GetPassword(const BatchOptions& options, std::ostream& err, std::string& password,
                 std::string& error) {
    // Cleared first, so a run that needs no password leaves none behind from an earlier call.
    password.clear();
    // Without --user the connection is trusted or comes from --connect, and a dry run connects to
    // nothing, so both succeed with an empty password.
    if (!options.m_strUser || options.m_bDryRun) {
        return true;
    }
    return common::FindPassword(
        common::ProcessPasswordSource(options.m_strPasswordEnv, "ODBCRUN_PASSWORD", err),
        *options.m_strUser, password, error);
}

int Connect(COdbcConnection& connection, const odbcrun::ConnectionSettings& settings,
            const std::string& password) {
    // The timeouts are set before the way to connect is chosen, so all three ways use them.
    connection.m_nQueryTimeout = settings.m_nStatementTimeout;
    connection.m_nLoginTimeout = settings.m_nLoginTimeout;
    // A connect string is used as given, and the server and login in settings are then ignored.
    if (settings.m_strConnect) {
        connection.m_strConnect = *settings.m_strConnect;
        return connection.Connect();
    }
    if (settings.m_strLogin) {
        // The password is held as UTF-8 and passed to the connection as UTF-16.
        return connection.ConnectWithLogin(settings.m_strServer, *settings.m_strLogin,
                                           FromUtf8(password));
    }
    return connection.ConnectTrusted(settings.m_strServer);
}

bool SelectDatabase(Connection& connection, const odbcrun::DatabaseChoice& database,
                    std::ostream& err) {
    if (!database.m_strName) {
        return true;
    }
    const std::u16string& name = *database.m_strName;
    // The create runs only when it was asked for, and a failed create returns before the use
    // statement is tried.
    if (database.m_bCreate && connection.Execute(CreateDatabaseStatement(
                                  name, database.m_strDataFile, database.m_strLogFile)) != 0) {
        err << "odbcrun: CREATE DATABASE failed: " << ToUtf8(connection.LastError()) << "\n";
        return false;
    }
    if (connection.Execute(UseStatement(name)) != 0) {
        err << "odbcrun: use " << ToUtf8(name) << " failed: " << ToUtf8(connection.LastError())
            << "\n";
        return false;
    }
    return true;
}

} // namespace odbcrun
