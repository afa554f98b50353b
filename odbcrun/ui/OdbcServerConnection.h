#pragma once

#include "odbcrun/sys/OdbcConnection.h"
#include "odbcrun/ui/ServerConnection.h"

namespace odbcrun {

// A ServerConnection over an ODBC connection object.
class OdbcServerConnection : public ServerConnection {
public:
    explicit OdbcServerConnection(COdbcConnection& connection) : m_connection(connection) {}

    int ConnectTrusted(const std::u16string& server) override;
    int ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                         const std::u16string& password) override;
    void SetLoginTimeout(unsigned long seconds) override { m_connection.m_nLoginTimeout = seconds; }
    void AbandonConnect() override { m_connection.AbandonConnect(); }
    void GetServers(std::vector<std::u16string>& servers) override;
    void GetDatabases(std::vector<std::u16string>& databases) override;
    void GetServerAndDatabase(std::u16string& server, std::u16string& database) override {
        m_connection.GetServerAndDatabase(server, database);
    }
    std::vector<std::u16string> QueryFirstColumn(const std::u16string& query) override;

    int Execute(const Batch& batch) override;
    int Commit() override;
    int Rollback() override;
    int EnableAutoCommit() override;
    int DisableAutoCommit() override;
    const Outcome& LastOutcome() const override { return m_connection.LastOutcome(); }
    const std::u16string& LastError() const override;
    bool LostConnection() override;
    std::unique_ptr<Connection> ConnectAnother(std::u16string& error) override;

protected:
    COdbcConnection& m_connection;

private:
    // How the last connect logged in, to log in the same way again. The password stays in
    // memory only, as long as the wizard may open more connections.
    std::u16string m_strServer;
    bool m_bLogin = false;
    std::u16string m_strUser;
    std::u16string m_strPassword;
};

} // namespace odbcrun
