#pragma once

#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/core/server/Connection.h"

#include <memory>
#include <string>
#include <vector>

namespace odbcrun {

// What the wizard's pages need of the database connection: connecting, the two pick
// lists, the statements of Connection, and what preparing a load asks of its server (the
// server's name and current database, which the journal of a run names). The program's
// pages use theConnection through TheServerConnection(); tests may give the wizard another.
class ServerConnection : public Connection, public odbcrun::LoadTarget {
public:
    // 0 when connected; otherwise LastError() tells why.
    virtual int ConnectTrusted(const std::u16string& server) = 0;
    virtual int ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                 const std::u16string& password) = 0;
    // Seconds a connect may wait for the server; 0 for no limit.
    virtual void SetLoginTimeout(unsigned long seconds) = 0;
    // From the user-interface thread while a connect runs on a worker: the connect gives
    // up at once and fails.
    virtual void AbandonConnect() = 0;
    // The servers the driver can browse and the databases of the connected server; a
    // failure gives a shorter or empty list.
    virtual void GetServers(std::vector<std::u16string>& servers) = 0;
    virtual void GetDatabases(std::vector<std::u16string>& databases) = 0;

    Connection& Statements() override { return *this; }

    // A connection of its own to the same server, logged in the same way and in the same
    // database, for entries that load at the same time; null, with the reason in error,
    // when it can't be had.
    virtual std::unique_ptr<Connection> ConnectAnother(std::u16string& error) {
        error = u"this connection can't open another";
        return nullptr;
    }
};

// theConnection, as the pages see it.
ServerConnection& TheServerConnection();

} // namespace odbcrun
