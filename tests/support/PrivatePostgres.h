#pragma once

#include <map>
#include <string>

// The private PostgreSQL server that `tests/support/pgserver start` runs for a test
// session. Load() reads the env file the script wrote (the file PGSERVER_ENV names, else
// the build's own pg/env) and exports its variables into this process, so that the ODBC
// driver manager finds the private odbcinst.ini and libpq the server's port.
class PrivatePostgres {
public:
    // Reads and exports the env file once per process; false (and Error()) when there is
    // no running server to use.
    static bool Load();
    static const std::string& Error();

    // The variables an env file of `pgserver start` sets; false, with the reason in
    // error, when it can't be read or holds a line that sets none.
    static bool ReadEnvFile(const std::string& path, std::map<std::string, std::string>& variables,
                            std::string& error);

    // The host the driver reaches the server on.
    static std::string Server() { return "127.0.0.1"; }
    // The OS user's role, which logs in without a password.
    static std::string TrustedUser();
    // A role with a password, for logins over TCP.
    static std::string LoginUser();
    static std::string LoginPassword();
    static std::string Port();
    // The socket folder, for tools that talk to the server directly.
    static std::string Host();
};
