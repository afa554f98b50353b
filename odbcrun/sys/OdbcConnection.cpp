#include "odbcrun/sys/OdbcConnection.h"

#include "odbcrun/core/BrowseResult.h"
#include "odbcrun/core/ConnectionString.h"
#include "odbcrun/core/TextCodec.h"

#include <sql.h>
#include <sqlext.h>
#include <sqlucode.h>

#include <algorithm>
#include <array>
#include <climits>
#include <cstdlib>

static_assert(sizeof(SQLWCHAR) == sizeof(char16_t), "the wide ODBC calls must take UTF-16");

namespace {

constexpr SQLSMALLINT kConnectOutLength = 511;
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

} // namespace

COdbcConnection::COdbcConnection()
    : m_bConnected(false), m_hstmt(SQL_NULL_HSTMT), m_henv(SQL_NULL_HENV), m_hdbc(SQL_NULL_HDBC) {
    // A failed allocation leaves the handle null; every later call then fails with
    // SQL_INVALID_HANDLE and is reported like any other failure.
    SQLAllocEnv(&m_henv);
}

COdbcConnection::~COdbcConnection() {
    if (m_bConnected)
        Disconnect();
    SQLFreeEnv(m_henv);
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
    if (m_bConnected)
        Disconnect();
    m_hdbc = SQL_NULL_HDBC;
    int rc = SQLAllocConnect(m_henv, &m_hdbc);
    if (!IsSuccess(rc)) {
        m_hdbc = SQL_NULL_HDBC;
        RecordError(rc, SQL_HANDLE_DBC);
        return rc;
    }
    // The string goes whole, however long; only the completed string that comes back is
    // cut to the buffer, and nothing reads it.
    std::array<SQLWCHAR, kConnectOutLength + 1> out{};
    SQLSMALLINT outLength = 0;
    // A string too long for a 16-bit length goes by its terminator instead.
    const SQLSMALLINT inLength = m_strConnect.size() <= SHRT_MAX
                                     ? static_cast<SQLSMALLINT>(m_strConnect.size())
                                     : SQLSMALLINT{SQL_NTS};
    rc = SQLDriverConnectW(m_hdbc, nullptr, Wide(m_strConnect), inLength, out.data(),
                           kConnectOutLength, &outLength, SQL_DRIVER_NOPROMPT);
    if (IsSuccess(rc)) {
        m_bConnected = true;
        return 0;
    }
    RecordError(rc, SQL_HANDLE_DBC);
    SQLFreeConnect(m_hdbc);
    m_hdbc = SQL_NULL_HDBC;
    return 1;
}

int COdbcConnection::ConnectTrusted(const std::u16string& server) {
    m_strConnect = TrustedConnectionString(DriverName(), server);
    return Connect();
}

int COdbcConnection::ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                      const std::u16string& password) {
    m_strConnect = LoginConnectionString(DriverName(), server, user, password);
    return Connect();
}

void COdbcConnection::Disconnect() {
    SQLDisconnect(m_hdbc);
    SQLFreeConnect(m_hdbc);
    m_hdbc = SQL_NULL_HDBC;
    m_bConnected = false;
}

int COdbcConnection::RecordError(int rc, int handleType) {
    SQLHANDLE handle = SQL_NULL_HANDLE;
    switch (handleType) {
    case SQL_HANDLE_ENV:
        handle = m_henv;
        break;
    case SQL_HANDLE_DBC:
        handle = m_hdbc;
        break;
    case SQL_HANDLE_STMT:
        handle = m_hstmt;
        break;
    }
    std::array<SQLWCHAR, 6> state{};
    SQLINTEGER native = 0;
    std::array<SQLWCHAR, kMessageLength> message{};
    SQLSMALLINT length = 0;
    const SQLRETURN diagRc =
        SQLGetDiagRecW(static_cast<SQLSMALLINT>(handleType), handle, 1, state.data(), &native,
                       message.data(), kMessageLength, &length);
    // Only a whole record is trusted: a cut message or no record at all gives both codes.
    if (diagRc != SQL_SUCCESS) {
        m_strLastError = u"SQLError fail (" + Number(rc) + u"," + Number(diagRc) + u")";
        return 0;
    }
    std::u16string text = TextOf(message);
    if (text.empty())
        return 0;
    text += u"," + TextOf(state) + u"," + Number(native);
    std::replace(text.begin(), text.end(), u'\r', u' ');
    std::replace(text.begin(), text.end(), u'\n', u' ');
    m_strLastError = std::move(text);
    return 0;
}

int COdbcConnection::Execute(const std::u16string& text) {
    m_hstmt = SQL_NULL_HSTMT;
    SQLAllocStmt(m_hdbc, &m_hstmt);
    const SQLRETURN rc = SQLExecDirectW(m_hstmt, Wide(text), static_cast<SQLINTEGER>(text.size()));
    if (!IsSuccess(rc))
        RecordError(rc, SQL_HANDLE_STMT);
    SQLFreeStmt(m_hstmt, SQL_DROP);
    m_hstmt = SQL_NULL_HSTMT;
    return IsSuccess(rc) ? 0 : 1;
}

int COdbcConnection::Commit() {
    const SQLRETURN rc = SQLTransact(m_henv, m_hdbc, SQL_COMMIT);
    // The run counts and logs a refused commit with the driver's message.
    if (!IsSuccess(rc))
        RecordError(rc, SQL_HANDLE_DBC);
    return rc;
}

int COdbcConnection::EnableAutoCommit() {
    return SetAutoCommit(SQL_AUTOCOMMIT_ON);
}

int COdbcConnection::DisableAutoCommit() {
    return SetAutoCommit(SQL_AUTOCOMMIT_OFF);
}

int COdbcConnection::SetAutoCommit(unsigned long value) {
    const SQLRETURN rc = SQLSetConnectAttrW(m_hdbc, SQL_ATTR_AUTOCOMMIT,
                                            reinterpret_cast<SQLPOINTER>(value), SQL_IS_UINTEGER);
    // Even an informational answer is worth showing: the run reports any non-zero result.
    if (rc != SQL_SUCCESS)
        RecordError(rc, SQL_HANDLE_DBC);
    return rc;
}

int COdbcConnection::GetDatabases(std::vector<std::u16string>& databases) {
    return QueryFirstColumn(u"sp_helpdb", databases);
}

int COdbcConnection::QueryFirstColumn(const std::u16string& query,
                                      std::vector<std::u16string>& values) {
    m_hstmt = SQL_NULL_HSTMT;
    SQLAllocStmt(m_hdbc, &m_hstmt);
    values.clear();
    const SQLRETURN rc =
        SQLExecDirectW(m_hstmt, Wide(query), static_cast<SQLINTEGER>(query.size()));
    if (IsSuccess(rc)) {
        std::array<SQLWCHAR, kFetchChars> name{};
        while (SQLFetch(m_hstmt) == SQL_SUCCESS) {
            // A NULL leaves the buffer as it was: clear it so no earlier name repeats.
            name[0] = 0;
            SQLLEN indicator = 0;
            if (IsSuccess(
                    SQLGetData(m_hstmt, 1, SQL_C_WCHAR, name.data(), kFetchBytes, &indicator)))
                values.push_back(TextOf(name));
        }
    }
    SQLFreeStmt(m_hstmt, SQL_DROP);
    m_hstmt = SQL_NULL_HSTMT;
    return 0;
}

int COdbcConnection::GetServers(std::vector<std::u16string>& servers) {
    servers.clear();
    SQLHDBC browse = SQL_NULL_HDBC;
    SQLAllocConnect(m_henv, &browse);
    const std::u16string request = BrowseRequestString(DriverName());
    std::array<SQLWCHAR, kBrowseLength> result{};
    SQLSMALLINT resultLength = 0;
    const SQLRETURN rc =
        SQLBrowseConnectW(browse, Wide(request), static_cast<SQLSMALLINT>(request.size()),
                          result.data(), kBrowseLength, &resultLength);
    // On every other code (SQL_NEED_DATA above all) the driver wrote its answer.
    if (rc != SQL_ERROR && rc != SQL_INVALID_HANDLE)
        servers = ParseBrowseResult(TextOf(result));
    SQLDisconnect(browse);
    SQLFreeConnect(browse);
    return 0;
}
