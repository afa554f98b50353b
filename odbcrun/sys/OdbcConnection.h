#pragma once

#include "odbcrun/core/Connection.h"

#include <string>
#include <vector>

// The loader's one door to the database server: one ODBC environment, at most one open
// connection, and statement handles that live for one operation each. Operations return 0
// for success and leave the text of a failure in m_strLastError as one line
// "message,SQLSTATE,native". Nothing here throws or shows anything to the user; a wait
// cursor around a connect is the caller's business.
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

    // Opens a connection with m_strConnect, closing an open one first. 0 when connected,
    // SQLAllocConnect's (negative) code when no handle was had, 1 when the driver refused.
    int Connect();
    int ConnectTrusted(const std::u16string& server);
    int ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                         const std::u16string& password);
    void Disconnect();

    // Stores the first diagnostic record of the handle of handleType (1 environment,
    // 2 connection, 3 statement) in m_strLastError and its SQLSTATE in m_strLastState;
    // always 0. A message longer than the buffer is kept, cut to it.
    int RecordError(int rc, int handleType);

    int Execute(const std::u16string& text) override;
    int Commit() override;
    int EnableAutoCommit() override;
    int DisableAutoCommit() override;

    // The databases of the connected server from "sp_helpdb"; always 0, and a failure just
    // leaves the list empty without a message.
    int GetDatabases(std::vector<std::u16string>& databases);
    // The servers the driver can see on the network; always 0, empty when the driver
    // can't browse.
    int GetServers(std::vector<std::u16string>& servers);
    // The first column of every row the query returns, in order; always 0. A row whose
    // value can't be read is skipped; a failed query gives an empty list.
    int QueryFirstColumn(const std::u16string& query, std::vector<std::u16string>& values);

    const std::u16string& LastError() const override { return m_strLastError; }
    // The last failure's SQLSTATE is of the connection class 08, or the driver reports the
    // connection dead; also true when no connection is open.
    bool LostConnection() override;

    std::u16string m_strLastError;
    std::u16string m_strLastState; // SQLSTATE of m_strLastError's record, empty for none
    std::u16string m_strConnect;
    bool m_bConnected;
    // ODBC handles (SQLHSTMT, SQLHENV, SQLHDBC), kept as void* so that users of this class
    // don't see the ODBC headers and their macros.
    void* m_hstmt;
    void* m_henv;
    void* m_hdbc;

private:
    int SetAutoCommit(unsigned long value);
    // After a failed connect through the registered driver: a driver that is not
    // registered is said so in plain words.
    void ExplainMissingDriver(const std::u16string& driver);
    // After RecordError for a failed connect: the records after the first, each "; "
    // and its line. A driver often gives the reason there ("Unable to connect to data
    // source", then the network's own error).
    void AppendConnectDiagnostics();
    // The driver manager lists a driver of this name (letter case aside).
    bool IsDriverRegistered(const std::u16string& driver);
};

extern COdbcConnection theConnection;
