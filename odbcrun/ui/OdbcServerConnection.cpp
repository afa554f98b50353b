#include "odbcrun/ui/OdbcServerConnection.h"

namespace odbcrun {

int OdbcServerConnection::ConnectTrusted(const std::u16string& server) {
    return m_connection.ConnectTrusted(server);
}

int OdbcServerConnection::ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                           const std::u16string& password) {
    return m_connection.ConnectWithLogin(server, user, password);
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

int OdbcServerConnection::Execute(const std::u16string& statement) {
    return m_connection.Execute(statement);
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
    static OdbcServerConnection connection(theConnection);
    return connection;
}

} // namespace odbcrun
