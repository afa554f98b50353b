#include "odbcrun/sys/OdbcConnection.h"

#include "odbcrun/core/server/BrowseResult.h"
#include "odbcrun/core/server/ConnectionLost.h"
#include "odbcrun/core/server/ConnectionString.h"
#include "odbcrun/core/sql/OpensBatch.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/ConnectAttempt.h"

#include "odbcrun/sys/OdbcApi.h"

#include <algorithm>
#include <array>
#include <chrono>
#include <cstdlib>

namespace odbcrun {

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls must take UTF-16");

namespace {

// How long past its login timeout a driver may take to report the timeout itself.
constexpr std::chrono::seconds kDriverGrace{2};
constexpr SQLSMALLINT kMessageLength = 512;
constexpr SQLSMALLINT kBrowseLength = 1024;
// Lengths of SQL_C_WCHAR buffers are in bytes: 639 lets a name of 318 characters arrive
// whole in the 640-character buffer.
constexpr std::size_t kFetchChars = 640;
constexpr SQLLEN kFetchBytes = 639;

SQLWCHAR* Wide(const std::u16string& text) {
    return reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str()));
}

// The text of a buffer the driver filled, up to its terminator and never past its end.
template <std::size_t N> std::u16string TextOf(const std::array<SQLWCHAR, N>& buffer) {
    const auto end = std::find(buffer.begin(), buffer.end(), SQLWCHAR{0});
    return std::u16string(buffer.begin(), end);
}

std::u16string Number(long value) {
    return FromUtf8(std::to_string(value));
}

// One diagnostic record of a handle and the call's own result. SQL_SUCCESS_WITH_INFO
// means a message longer than the buffer, which comes cut to it.
SQLRETURN ReadDiagnostic(OdbcHandleType type, void* handle, SQLSMALLINT number,
                         Diagnostic& diagnostic) {
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, kMessageLength> message{};
    SQLINTEGER native = 0;
    SQLSMALLINT length = 0;
    const SQLRETURN rc =
        SQLGetDiagRecW(static_cast<SQLSMALLINT>(type), handle, number, state.data(), &native,
                       message.data(), kMessageLength, &length);
    diagnostic.m_strState = TextOf(state);
    diagnostic.m_nNative = native;
    diagnostic.m_strMessage = TextOf(message);
    return rc;
}

// The diagnostic records of a handle from number first on, up to a limit, after those in
// diagnostics already.
void ReadDiagnostics(OdbcHandleType type, void* handle, SQLSMALLINT first,
                     std::vector<Diagnostic>& diagnostics) {
    constexpr SQLSMALLINT kMaxRecords = 16;
    for (SQLSMALLINT number = first; number <= kMaxRecords; ++number) {
        Diagnostic diagnostic;
        if (!COdbcConnection::IsSuccess(ReadDiagnostic(type, handle, number, diagnostic)))
            break;
        diagnostics.push_back(std::move(diagnostic));
    }
}

} // namespace

// The statement of one operation on the open connection. Cancel can reach it from the
// moment it is made until it is dropped at the operation's end, never after.
class COdbcConnection::ActiveStatement {
public:
    ActiveStatement(COdbcConnection& owner, unsigned long timeout) : m_owner(owner) {
        OdbcStatement statement;
        // Not examined: a statement that could not be had fails its first call, and that
        // failure is reported like any other.
        statement.Allocate(owner.m_connection.Get());
        if (timeout > 0)
            SQLSetStmtAttrW(statement.Get(), SQL_ATTR_QUERY_TIMEOUT,
                            reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(timeout)),
                            SQL_IS_UINTEGER);
        const std::lock_guard<std::mutex> lock(owner.m_statementLock);
        owner.m_statement = std::move(statement);
    }
    ~ActiveStatement() {
        OdbcStatement statement;
        {
            const std::lock_guard<std::mutex> lock(m_owner.m_statementLock);
            statement = std::move(m_owner.m_statement);
        }
        // Dropped here, out of Cancel's reach.
    }
    ActiveStatement(const ActiveStatement&) = delete;
    ActiveStatement& operator=(const ActiveStatement&) = delete;

    // Only the thread that runs the operation writes the handle, so it reads it unlocked.
    SQLHSTMT Get() const { return m_owner.m_statement.Get(); }

private:
    COdbcConnection& m_owner;
};

COdbcConnection::COdbcConnection() {
    // A failed allocation leaves the handle null; every later call then fails with
    // SQL_INVALID_HANDLE and is reported like any other failure.
    m_environment->Allocate();
}

COdbcConnection::~COdbcConnection() {
    if (m_bConnected)
        Disconnect();
}

bool COdbcConnection::IsSuccess(int rc) {
    return rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO;
}

std::u16string COdbcConnection::DriverName() {
    const char* name = std::getenv("ODBCRUN_DRIVER");
    if (name && *name)
        return FromUtf8(name);
    return u"SQL Server";
}

int COdbcConnection::Connect() {
    return ConnectTo(u"");
}

int COdbcConnection::ConnectTo(const std::u16string& server) {
    if (m_bConnected)
        Disconnect();
    OdbcConnectionHandle handle;
    const int allocated = handle.Allocate(m_environment->Get());
    if (!IsSuccess(allocated)) {
        Record(allocated, OdbcHandleType::Connection, nullptr);
        return 1;
    }
    if (m_nLoginTimeout > 0)
        SQLSetConnectAttrW(handle.Get(), SQL_ATTR_LOGIN_TIMEOUT,
                           reinterpret_cast<SQLPOINTER>(static_cast<SQLULEN>(m_nLoginTimeout)),
                           SQL_IS_UINTEGER);
    const auto started = std::chrono::steady_clock::now();
    // A driver that honours the timeout gets a moment past it to say so itself.
    const auto deadline = m_nLoginTimeout > 0
                              ? started + std::chrono::seconds(m_nLoginTimeout) + kDriverGrace
                              : std::chrono::steady_clock::time_point::max();
    const std::shared_ptr<ConnectAttempt> attempt =
        ConnectAttempt::Start(m_environment, std::move(handle), m_strConnect);
    {
        const std::lock_guard<std::mutex> lock(m_statementLock);
        m_attempt = attempt;
    }
    const ConnectAttempt::Outcome outcome = attempt->Wait(deadline);
    {
        const std::lock_guard<std::mutex> lock(m_statementLock);
        m_attempt.reset();
    }
    if (outcome == ConnectAttempt::ATTEMPT_ABANDONED) {
        RecordGivenUp(kConnectAbandoned);
        return 1;
    }
    if (outcome == ConnectAttempt::ATTEMPT_TIMED_OUT) {
        RecordGivenUp(LoginTimeoutText(server, m_nLoginTimeout));
        return 1;
    }
    m_connection = attempt->TakeHandle();
    // The diagnostics are read while the failed handle is still there.
    if (Check(attempt->Result(), m_connection) != 0) {
        AppendConnectDiagnostics();
        m_connection.Free();
        // The driver's own words for a timeout ("timeout expired") don't name the server.
        if (m_nLoginTimeout > 0 &&
            (LastDiagnostic().m_strState == u"HYT00" ||
             std::chrono::steady_clock::now() - started >= std::chrono::seconds(m_nLoginTimeout)))
            RecordGivenUp(LoginTimeoutText(server, m_nLoginTimeout));
        return 1;
    }
    m_bConnected = true;
    return 0;
}

void COdbcConnection::AbandonConnect() {
    const std::lock_guard<std::mutex> lock(m_statementLock);
    if (m_attempt)
        m_attempt->Abandon();
}

void COdbcConnection::RecordGivenUp(const std::u16string& text) {
    m_strLastError = text;
    m_outcome = Outcome{1, {Diagnostic{u"HYT00", 0, text}}, {}, {}};
}

int COdbcConnection::ConnectTrusted(const std::u16string& server) {
    const std::u16string driver = DriverName();
    m_strConnect = TrustedConnectionString(driver, server);
    const int rc = ConnectTo(server);
    if (rc != 0)
        ExplainMissingDriver(driver);
    return rc;
}

int COdbcConnection::ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                      const std::u16string& password) {
    const std::u16string driver = DriverName();
    m_strConnect = LoginConnectionString(driver, server, user, password);
    const int rc = ConnectTo(server);
    if (rc != 0)
        ExplainMissingDriver(driver);
    return rc;
}

void COdbcConnection::ExplainMissingDriver(const std::u16string& driver) {
    // The driver manager's own words for it ("Can't open lib 'SQL Server'", or a missing
    // data source) don't tell a user what to do.
    if (!IsDriverRegistered(driver))
        m_strLastError = MissingDriverText(driver) + u" " + m_strLastError;
}

bool COdbcConnection::IsDriverRegistered(const std::u16string& driver) {
    const auto lower = [](char16_t c) { return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c; };
    std::array<SQLWCHAR, 256> name{};
    std::array<SQLWCHAR, 1024> attributes{};
    SQLSMALLINT nameLength = 0, attributesLength = 0;
    SQLUSMALLINT direction = SQL_FETCH_FIRST;
    while (IsSuccess(SQLDriversW(m_environment->Get(), direction, name.data(), name.size(),
                                 &nameLength, attributes.data(), attributes.size(),
                                 &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        const std::u16string registered = TextOf(name);
        if (std::equal(registered.begin(), registered.end(), driver.begin(), driver.end(),
                       [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
            return true;
    }
    return false;
}

void COdbcConnection::Disconnect() {
    SQLDisconnect(m_connection.Get());
    m_connection.Free();
    m_bConnected = false;
}

int COdbcConnection::RecordError(int rc, int handleType) {
    switch (static_cast<OdbcHandleType>(handleType)) {
    case OdbcHandleType::Environment:
        Record(rc, OdbcHandleType::Environment, m_environment->Get());
        break;
    case OdbcHandleType::Connection:
        Record(rc, OdbcHandleType::Connection, m_connection.Get());
        break;
    case OdbcHandleType::Statement:
        Record(rc, OdbcHandleType::Statement, m_statement.Get());
        break;
    default:
        Record(rc, static_cast<OdbcHandleType>(handleType), nullptr);
        break;
    }
    return 0;
}

int COdbcConnection::Check(int rc, OdbcHandleType type, void* handle) {
    if (IsSuccess(rc))
        return 0;
    m_outcome.m_rowCounts.clear();
    Record(rc, type, handle);
    return 1;
}

void COdbcConnection::Record(int rc, OdbcHandleType type, void* handle) {
    m_outcome.m_nResult = 1;
    m_outcome.m_strCancelledBy.clear();
    m_outcome.m_diagnostics.clear();
    Diagnostic first;
    const SQLRETURN diagRc = ReadDiagnostic(type, handle, 1, first);
    // A cut message still says more than the two codes.
    if (!IsSuccess(diagRc)) {
        m_strLastError = u"SQLError fail (" + Number(rc) + u"," + Number(diagRc) + u")";
        return;
    }
    if (!first.m_strMessage.empty())
        m_strLastError = DiagnosticLine(first);
    m_outcome.m_diagnostics.push_back(std::move(first));
    ReadDiagnostics(type, handle, 2, m_outcome.m_diagnostics);
}

void COdbcConnection::AppendConnectDiagnostics() {
    constexpr size_t kMaxRecords = 8;
    const std::vector<Diagnostic>& diagnostics = m_outcome.m_diagnostics;
    for (size_t at = 1; at < diagnostics.size() && at < kMaxRecords; ++at) {
        // Driver managers may hand the driver's record on twice.
        const std::u16string line = DiagnosticLine(diagnostics[at]);
        if (!diagnostics[at].m_strMessage.empty() &&
            m_strLastError.find(line) == std::u16string::npos)
            m_strLastError += u"; " + line;
    }
}

int COdbcConnection::Execute(const Batch& batch) {
    if (batch.m_strRecord.empty())
        return Send(batch.m_strText, false);
    if (MustOpenBatch(batch.m_strText)) {
        const int recorded = Send(batch.m_strRecord, false);
        return recorded != 0 ? recorded : Send(batch.m_strText, false);
    }
    m_strSent.assign(batch.m_strText);
    m_strSent += u"\n;";
    m_strSent += batch.m_strRecord;
    return Send(m_strSent, true);
}

int COdbcConnection::Send(const std::u16string& text, bool recordLast) {
    m_outcome.m_nResult = 0;
    m_outcome.m_diagnostics.clear();
    m_outcome.m_rowCounts.clear();
    m_outcome.m_strCancelledBy.clear();
    const ActiveStatement statement(*this, m_nQueryTimeout);
    SQLRETURN rc =
        SQLExecDirectW(statement.Get(), Wide(text), static_cast<SQLINTEGER>(text.size()));
    // A statement after the first that fails (a journal record sent with its batch) is
    // told only by the result it leaves. No data (a delete that found no row) is no failure.
    // Each result is counted and then left with SQLMoreResults: closing its cursor instead
    // would end the results, and the counts after it with them.
    while (IsSuccess(rc) || rc == SQL_NO_DATA) {
        if (rc == SQL_SUCCESS_WITH_INFO)
            ReadDiagnostics(OdbcHandleType::Statement, statement.Get(), 1, m_outcome.m_diagnostics);
        SQLSMALLINT columns = 0;
        SQLLEN rows = 0;
        if (rc == SQL_NO_DATA)
            m_outcome.m_rowCounts.push_back(0);
        else if (IsSuccess(SQLNumResultCols(statement.Get(), &columns)) && columns == 0 &&
                 IsSuccess(SQLRowCount(statement.Get(), &rows)))
            m_outcome.m_rowCounts.push_back(rows);
        rc = SQLMoreResults(statement.Get());
        if (rc == SQL_NO_DATA) {
            if (recordLast && !m_outcome.m_rowCounts.empty())
                m_outcome.m_rowCounts.pop_back();
            return 0;
        }
    }
    Record(rc, OdbcHandleType::Statement, statement.Get());
    return 1;
}

int COdbcConnection::Cancel() {
    const std::lock_guard<std::mutex> lock(m_statementLock);
    if (!m_statement.Get())
        return 0;
    return IsSuccess(SQLCancel(m_statement.Get())) ? 0 : 1;
}

bool COdbcConnection::LostConnection() {
    if (!m_bConnected)
        return true;
    if (IsConnectionLostState(LastDiagnostic().m_strState))
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc = SQLGetConnectAttrW(m_connection.Get(), SQL_ATTR_CONNECTION_DEAD, &dead,
                                            SQL_IS_UINTEGER, nullptr);
    return IsSuccess(rc) && dead == SQL_CD_TRUE;
}

int COdbcConnection::Commit() {
    return Check(SQLTransact(m_environment->Get(), m_connection.Get(), SQL_COMMIT), m_connection);
}

int COdbcConnection::Rollback() {
    return Check(SQLTransact(m_environment->Get(), m_connection.Get(), SQL_ROLLBACK), m_connection);
}

int COdbcConnection::EnableAutoCommit() {
    return SetAutoCommit(SQL_AUTOCOMMIT_ON);
}

int COdbcConnection::DisableAutoCommit() {
    return SetAutoCommit(SQL_AUTOCOMMIT_OFF);
}

int COdbcConnection::SetAutoCommit(unsigned long value) {
    const SQLRETURN rc = SQLSetConnectAttrW(m_connection.Get(), SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
    return Check(rc, m_connection);
}

int COdbcConnection::GetDatabases(std::vector<std::u16string>& databases) {
    return QueryFirstColumn(u"sp_helpdb", databases);
}

void COdbcConnection::GetServerAndDatabase(std::u16string& server, std::u16string& database) {
    std::array<SQLWCHAR, kFetchChars> name{};
    SQLSMALLINT length = 0;
    server.clear();
    database.clear();
    if (IsSuccess(
            SQLGetInfoW(m_connection.Get(), SQL_SERVER_NAME, name.data(), kFetchBytes, &length)))
        server = TextOf(name);
    name.fill(0);
    if (IsSuccess(
            SQLGetInfoW(m_connection.Get(), SQL_DATABASE_NAME, name.data(), kFetchBytes, &length)))
        database = TextOf(name);
}

int COdbcConnection::QueryFirstColumn(const std::u16string& query,
                                      std::vector<std::u16string>& values) {
    values.clear();
    const ActiveStatement statement(*this, 0);
    const SQLRETURN rc =
        SQLExecDirectW(statement.Get(), Wide(query), static_cast<SQLINTEGER>(query.size()));
    if (!IsSuccess(rc))
        return 1;
    std::array<SQLWCHAR, kFetchChars> name{};
    while (SQLFetch(statement.Get()) == SQL_SUCCESS) {
        // A NULL leaves the buffer as it was: clear it so no earlier name repeats.
        name[0] = 0;
        SQLLEN indicator = 0;
        if (IsSuccess(
                SQLGetData(statement.Get(), 1, SQL_C_WCHAR, name.data(), kFetchBytes, &indicator)))
            values.push_back(TextOf(name));
    }
    return 0;
}

int COdbcConnection::GetServers(std::vector<std::u16string>& servers) {
    servers.clear();
    OdbcConnectionHandle browse;
    browse.Allocate(m_environment->Get());
    const std::u16string request = BrowseRequestString(DriverName());
    std::array<SQLWCHAR, kBrowseLength> result{};
    SQLSMALLINT resultLength = 0;
    const SQLRETURN rc =
        SQLBrowseConnectW(browse.Get(), Wide(request), static_cast<SQLSMALLINT>(request.size()),
                          result.data(), kBrowseLength, &resultLength);
    SQLDisconnect(browse.Get());
    // On every other code (SQL_NEED_DATA above all) the driver wrote its answer.
    if (rc == SQL_ERROR || rc == SQL_INVALID_HANDLE)
        return 1;
    servers = ParseBrowseResult(TextOf(result));
    return 0;
}

} // namespace odbcrun
