#pragma once

#include "odbcrun/core/server/Connection.h"
#include "odbcrun/core/server/Diagnostic.h"
#include "odbcrun/sys/OdbcHandle.h"

#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace odbcrun {

class ConnectAttempt;

// The loader's one door to the database server: one ODBC environment, at most one open
// connection, and statement handles that live for one operation each. Operations return 0
// for success (the driver's success with information included) and non-zero for failure,
// and leave the text of a failure in m_strLastError as one line "message,SQLSTATE,native",
// made from its first diagnostic record, and its records in LastOutcome(). Nothing here throws or
// shows anything to the user; a wait cursor around a connect is the caller's business.
class COdbcConnection : public Connection {
public:
    COdbcConnection();
    ~COdbcConnection() override;
    COdbcConnection(const COdbcConnection&) = delete;
    COdbcConnection& operator=(const COdbcConnection&) = delete;

    // SQL_SUCCESS and SQL_SUCCESS_WITH_INFO.
    static bool IsSuccess(int rc);
    // The name the driver is registered under: "SQL Server", or ODBCRUN_DRIVER when set.
    static std::u16string DriverName();

    // Opens a connection with m_strConnect, closing an open one first. The connect runs on
    // a thread of its own: after m_nLoginTimeout seconds (and a little more, for the
    // driver's own answer) or AbandonConnect it is given up, and the failure says so.
    int Connect();
    int ConnectTrusted(const std::u16string& server);
    int ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                         const std::u16string& password);
    void Disconnect();
    // From another thread: gives up the connect in progress at once; it fails with
    // kConnectAbandoned in m_strLastError. Nothing when no connect runs.
    void AbandonConnect();

    // Stores the diagnostic records of the handle of handleType (1 environment,
    // 2 connection, 3 statement) in LastOutcome() and the first in m_strLastError, as a failed call
    // with result rc does; always 0. A message longer than the buffer is kept, cut to it.
    int RecordError(int rc, int handleType);

    // Runs one batch, for at most m_nQueryTimeout seconds when that is not 0, and counts
    // the rows each of its statements affected. A batch's record goes in the same round
    // trip, after the batch's text, a line break (ending a line comment the text may end
    // with) and ';' (ending its last statement); for a batch that must stand alone
    // (MustOpenBatch) it goes first, as a statement of its own in the same transaction.
    // Either way the outcome is the batch's: the record's row is not counted.
    int Execute(const Batch& batch) override;
    // Asks the driver to cancel the statement in progress (Execute's, QueryFirstColumn's);
    // called from another thread, so it records nothing. 0 also when no statement runs.
    int Cancel();
    // A refused commit is recorded like any failure.
    int Commit() override;
    int Rollback() override;
    int EnableAutoCommit() override;
    int DisableAutoCommit() override;

    // The databases of the connected server from "sp_helpdb". A failure leaves the list
    // empty and records nothing: the list is an offer, never a reason to stop.
    int GetDatabases(std::vector<std::u16string>& databases);
    // The servers the driver can see on the network; non-zero and empty when the driver
    // can't browse. Records nothing.
    int GetServers(std::vector<std::u16string>& servers);
    // The server's name and the current database, as the driver reports them (SQLGetInfo);
    // empty when it can't tell.
    void GetServerAndDatabase(std::u16string& server, std::u16string& database);
    // The first column of every row the query returns, in order. A row whose value can't
    // be read is skipped; a failed query gives an empty list and records nothing.
    int QueryFirstColumn(const std::u16string& query, std::vector<std::u16string>& values);

    const Outcome& LastOutcome() const override { return m_outcome; }
    const std::u16string& LastError() const override { return m_strLastError; }
    // The last failure's first diagnostic record; empty fields when it could not be read.
    const Diagnostic& LastDiagnostic() const { return m_outcome.First(); }
    // The last failure's SQLSTATE is of the connection class 08, or the driver reports the
    // connection dead; also true when no connection is open.
    bool LostConnection() override;

    std::u16string m_strLastError;
    std::u16string m_strConnect;
    bool m_bConnected = false;
    // Seconds a statement may run before the driver gives it up (SQL_ATTR_QUERY_TIMEOUT);
    // 0 for no limit.
    unsigned long m_nQueryTimeout = 0;
    // Seconds a connect may take (SQL_ATTR_LOGIN_TIMEOUT, and enforced here for a driver
    // that doesn't honour it); 0 for no limit.
    unsigned long m_nLoginTimeout = kDefaultLoginTimeout;
    static constexpr unsigned long kDefaultLoginTimeout = 15;
    // m_strLastError after AbandonConnect.
    static constexpr const char16_t* kConnectAbandoned = u"The connection attempt was cancelled.";

private:
    class ActiveStatement;

    // 0 when rc is a success; otherwise records the handle's diagnostics, in place of
    // the last outcome, and gives 1.
    template <OdbcHandleType Type> int Check(int rc, const OdbcHandle<Type>& handle) {
        return Check(rc, Type, handle.Get());
    }
    int Check(int rc, OdbcHandleType type, void* handle);
    // A failure: the handle's diagnostic records in the outcome, the first in
    // m_strLastError. The rows counted before it stay.
    void Record(int rc, OdbcHandleType type, void* handle);
    // Sends text, one round trip, and counts the rows of each of its results; with
    // recordLast, the last counted is the record's and is not kept.
    int Send(const std::u16string& text, bool recordLast);
    // Connect, naming server (empty when only the connection string knows it) when the
    // server doesn't answer in time.
    int ConnectTo(const std::u16string& server);
    // The failure of a connect given up, in m_strLastError and LastOutcome().
    void RecordGivenUp(const std::u16string& text);
    int SetAutoCommit(unsigned long value);
    // After a failed connect through the registered driver: a driver that is not
    // registered is said so in plain words.
    void ExplainMissingDriver(const std::u16string& driver);
    // After the records of a failed connect: those after the first, each "; " and its
    // line. A driver often gives the reason there ("Unable to connect to data
    // source", then the network's own error).
    void AppendConnectDiagnostics();
    // The driver manager lists a driver of this name (letter case aside).
    bool IsDriverRegistered(const std::u16string& driver);

    Outcome m_outcome;
    // The text a batch and its record make, kept so that its buffer serves every batch.
    std::u16string m_strSent;
    // Declared in the order they are made, so that they are freed in reverse. A connect
    // given up shares the environment until its thread is out of the driver.
    std::shared_ptr<OdbcEnvironment> m_environment = std::make_shared<OdbcEnvironment>();
    OdbcConnectionHandle m_connection;
    // The statement of the operation in progress, null between operations. Set and
    // cleared under m_statementLock, which Cancel holds while it uses the handle.
    OdbcStatement m_statement;
    std::mutex m_statementLock;
    // The connect in progress, null between connects; under m_statementLock.
    std::shared_ptr<ConnectAttempt> m_attempt;
};

extern COdbcConnection theConnection;

} // namespace odbcrun
