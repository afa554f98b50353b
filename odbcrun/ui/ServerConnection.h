#pragma once

#include "odbcrun/core/Connection.h"

#include <string>
#include <vector>

// What the wizard's pages need of the database connection: connecting, the two pick
// lists, and the statements of Connection. The program's pages use theConnection through
// TheServerConnection(); tests may give the wizard another.
class ServerConnection : public Connection {
public:
    // 0 when connected; otherwise LastError() tells why.
    virtual int ConnectTrusted(const std::u16string& server) = 0;
    virtual int ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                 const std::u16string& password) = 0;
    // The servers the driver can browse and the databases of the connected server; a
    // failure gives a shorter or empty list.
    virtual void GetServers(std::vector<std::u16string>& servers) = 0;
    virtual void GetDatabases(std::vector<std::u16string>& databases) = 0;
    // The server's name and the current database as the driver reports them, which the
    // journal of a run names.
    virtual void GetServerAndDatabase(std::u16string& server, std::u16string& database) = 0;
};

// theConnection, as the pages see it.
ServerConnection& TheServerConnection();
