#pragma once

#include "odbcrun/core/server/Batch.h"
#include "odbcrun/core/server/Outcome.h"

#include <string>

namespace odbcrun {

// What the run and the pages need of the database connection. The ODBC connection
// implements it; tests use fakes.
//
// Every operation returns 0 for success, the driver's success with information (server
// messages, warnings) included, and non-zero for failure, after which LastError()
// describes it and LastOutcome() holds it as fields. No caller needs to know the driver's
// own result codes.
class Connection {
public:
    virtual ~Connection() = default;

    // Runs one batch, with its record in the same transaction when it carries one.
    virtual int Execute(const Batch& batch) = 0;
    // Commits the open transaction; a failure means its work is lost.
    virtual int Commit() = 0;
    // Rolls the open transaction back.
    virtual int Rollback() = 0;
    // Switch autocommit.
    virtual int EnableAutoCommit() = 0;
    virtual int DisableAutoCommit() = 0;
    // The last Execute's outcome, or the last failure of another operation since.
    virtual const Outcome& LastOutcome() const = 0;
    // One line: the server's message, SQLSTATE and native code joined by commas.
    virtual const std::u16string& LastError() const = 0;
    // Asked after a failure: true when it means the connection to the server is gone (a
    // connection-class SQLSTATE, or the driver reports the connection dead), so that
    // nothing more can run on it.
    virtual bool LostConnection() = 0;
};

} // namespace odbcrun
