/*
 * Wraps one ODBC connection object as the wizard's ServerConnection, passing most calls straight
 * through. Each connect records the server and how it logged in. ConnectAnother uses that record
 * to open further connections the same way, with the same timeouts and in the database the first
 * one is using. TheServerConnection gives one instance over the global connection.
 */
#include "odbcrun/ui/OdbcServerConnection.h"

#include "odbcrun/core/server/DatabaseStatements.h"

namespace odbcrun {

int OdbcServerConnection::ConnectTrusted(const std::u16string& server) {
    m_strServer = server;
    // A trusted login drops any earlier user and password, so a later ConnectAnother does not
    // reuse them.
    m_bLogin = false;
    m_strUser.clear();
    m_strPassword.clear();
    return m_connection.ConnectTrusted(server);
}

int OdbcServerConnection::ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                           const std::u16string& password) {
    m_strServer = server;
    m_bLogin = true;
    m_strUser = user;
    m_strPassword = password;
    return m_connection.ConnectWithLogin(server, user, password);
}

std::unique_ptr<Connection> OdbcServerConnection::ConnectAnother(std::u16string& error) {
    auto another = std::make_unique<COdbcConnection>();
    // The new connection gets the first one's login and query timeouts before it connects.
    another->m_nLoginTimeout = m_connection.m_nLoginTimeout;
    another->m_nQueryTimeout = m_connection.m_nQueryTimeout;
    const int rc = m_bLogin ? another->ConnectWithLogin(m_strServer, m_strUser, m_strPassword)
                            : another->ConnectTrusted(m_strServer);
    std::u16string server;
    std::u16string database;
    m_connection.GetServerAndDatabase(server, database);
    std::u16string itsServer;
    std::u16string itsDatabase;
    // Only a successful connect is asked for its database; after a failure both names stay empty.
    if (rc == 0) {
        another->GetServerAndDatabase(itsServer, itsDatabase);
    }
    // Only a database the first one changed to is used: it may have gone on in the login's
    // own when its use statement failed.
    if (rc != 0 || (itsDatabase != database && another->Execute(UseStatement(database)) != 0)) {
        // Suppose the first connection is in database A and the new one opened in B. A use
        // statement for A is sent, and if it fails, as when the connect failed, the new
        // connection's own error is handed back and the connection is dropped.
        error = another->LastError();
        return nullptr;
    }
    return another;
}

void OdbcServerConnection::GetServers(std::vector<std::u16string>& servers) {
    m_connection.GetServers(servers);
}

void OdbcServerConnection::GetDatabases(std::vector<std::u16string>& databases) {
    m_connection.GetDatabases(databases);
}

std::vector<std::u16string> OdbcServerConnection::QueryFirstColumn(const std::u16string& query) {
    std::vector<std::u16string> rows;
    m_connection.QueryFirstColumn(query, rows);
    return rows;
}

int OdbcServerConnection::Execute(const Batch& batch) {
    return m_connection.Execute(batch);
}

int OdbcServerConnection::Commit() {
    return m_connection.Commit();
}

int OdbcServerConnection::Rollback() {
    return m_connection.Rollback();
}

int OdbcServerConnection::EnableAutoCommit() {
    return m_connection.EnableAutoCommit();
}

int OdbcServerConnection::DisableAutoCommit() {
    return m_connection.DisableAutoCommit();
}

const std::u16string& OdbcServerConnection::LastError() const {
    return m_connection.LastError();
}

bool OdbcServerConnection::LostConnection() {
    return m_connection.LostConnection();
}

ServerConnection& TheServerConnection() {
    // Built on the first call, around theConnection; every call returns the same object.
    static OdbcServerConnection connection(theConnection);
    return connection;
}

} // namespace odbcrun
