#include "odbcrun/sys/OdbcConnection.h"

#include "odbcrun/core/BrowseResult.h"
#include "odbcrun/core/ConnectionLost.h"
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

// One diagnostic record: message, SQLSTATE and native code, and the call's own result.
// SQL_SUCCESS_WITH_INFO means a message longer than the buffer, which comes cut to it.
struct DiagRecord {
    SQLRETURN rc = SQL_NO_DATA;
    std::u16string message;
    std::u16string state;
    SQLINTEGER native = 0;

    // "message,SQLSTATE,native" on one line.
    std::u16string Line() const {
        std::u16string text = message + u"," + state + u"," + Number(native);
        std::replace(text.begin(), text.end(), u'\r', u' ');
        std::replace(text.begin(), text.end(), u'\n', u' ');
        return text;
    }
};

DiagRecord ReadDiagRecord(SQLSMALLINT handleType, SQLHANDLE handle, SQLSMALLINT number) {
    std::array<SQLWCHAR, 6> state{};
    std::array<SQLWCHAR, kMessageLength> message{};
    SQLSMALLINT length = 0;
    DiagRecord record;
    record.rc = SQLGetDiagRecW(handleType, handle, number, state.data(), &record.native,
                               message.data(), kMessageLength, &length);
    record.message = TextOf(message);
    record.state = TextOf(state);
    return record;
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
    AppendConnectDiagnostics();
    SQLFreeConnect(m_hdbc);
    m_hdbc = SQL_NULL_HDBC;
    return 1;
}

int COdbcConnection::ConnectTrusted(const std::u16string& server) {
    const std::u16string driver = DriverName();
    m_strConnect = TrustedConnectionString(driver, server);
    const int rc = Connect();
    if (rc != 0)
        ExplainMissingDriver(driver);
    return rc;
}

int COdbcConnection::ConnectWithLogin(const std::u16string& server, const std::u16string& user,
                                      const std::u16string& password) {
    const std::u16string driver = DriverName();
    m_strConnect = LoginConnectionString(driver, server, user, password);
    const int rc = Connect();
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
    while (IsSuccess(SQLDriversW(m_henv, direction, name.data(), name.size(), &nameLength,
                                 attributes.data(), attributes.size(), &attributesLength))) {
        direction = SQL_FETCH_NEXT;
        const std::u16string registered = TextOf(name);
        if (std::equal(registered.begin(), registered.end(), driver.begin(), driver.end(),
                       [&](char16_t a, char16_t b) { return lower(a) == lower(b); }))
            return true;
    }
    return false;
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
    const DiagRecord record = ReadDiagRecord(static_cast<SQLSMALLINT>(handleType), handle, 1);
    // A cut message still says more than the two codes.
    if (!IsSuccess(record.rc)) {
        m_strLastError = u"SQLError fail (" + Number(rc) + u"," + Number(record.rc) + u")";
        m_strLastState.clear();
        return 0;
    }
    m_strLastState = record.state;
    if (!record.message.empty())
        m_strLastError = record.Line();
    return 0;
}

void COdbcConnection::AppendConnectDiagnostics() {
    constexpr SQLSMALLINT kMaxRecords = 8;
    for (SQLSMALLINT number = 2; number <= kMaxRecords; ++number) {
        const DiagRecord record = ReadDiagRecord(SQL_HANDLE_DBC, m_hdbc, number);
        if (!IsSuccess(record.rc))
            break;
        // Driver managers may hand the driver's record on twice.
        const std::u16string line = record.Line();
        if (!record.message.empty() && m_strLastError.find(line) == std::u16string::npos)
            m_strLastError += u"; " + line;
    }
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

bool COdbcConnection::LostConnection() {
    if (!m_bConnected)
        return true;
    if (IsConnectionLostState(m_strLastState))
        return true;
    SQLUINTEGER dead = SQL_CD_FALSE;
    const SQLRETURN rc =
        SQLGetConnectAttrW(m_hdbc, SQL_ATTR_CONNECTION_DEAD, &dead, SQL_IS_UINTEGER, nullptr);
    return IsSuccess(rc) && dead == SQL_CD_TRUE;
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
