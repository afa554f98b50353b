#pragma once

#include <string>

// What the run and the pages need of the database connection. The ODBC connection
// implements it; tests use fakes.
class Connection {
public:
    virtual ~Connection() = default;

    // Runs one statement text: 0 on success (with or without info), 1 on failure, after
    // which LastError() describes it.
    virtual int Execute(const std::u16string& statement) = 0;
    // Commits the open transaction; 0 on success (1, success with information, also
    // committed). On any other code LastError() describes it.
    virtual int Commit() = 0;
    // Switch autocommit; they return the driver's return code (0 is success) and on any
    // other code LastError() describes it.
    virtual int EnableAutoCommit() = 0;
    virtual int DisableAutoCommit() = 0;
    // One line: the server's message, SQLSTATE and native code joined by commas.
    virtual const std::u16string& LastError() const = 0;
    // Asked after a failure: true when it means the connection to the server is gone (a
    // connection-class SQLSTATE, or the driver reports the connection dead), so that
    // nothing more can run on it.
    virtual bool LostConnection() = 0;
};
