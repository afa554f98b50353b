#include "odbcrun/sys/OdbcHandle.h"

#include "odbcrun/sys/OdbcApi.h"

namespace odbcrun {

static_assert(static_cast<short>(OdbcHandleType::Environment) == SQL_HANDLE_ENV);
static_assert(static_cast<short>(OdbcHandleType::Connection) == SQL_HANDLE_DBC);
static_assert(static_cast<short>(OdbcHandleType::Statement) == SQL_HANDLE_STMT);

// The environment comes from the ODBC 2.x call, with no version attribute set: a handle
// from SQLAllocHandle would need one before it gave out connections. The other two use
// the calls of the same generation.
template <OdbcHandleType Type> int OdbcHandle<Type>::Allocate(void* parent) noexcept {
    Free();
    SQLRETURN rc = SQL_ERROR;
    if constexpr (Type == OdbcHandleType::Environment) {
        SQLHENV handle = SQL_NULL_HENV;
        rc = SQLAllocEnv(&handle);
        m_handle = handle;
    } else if constexpr (Type == OdbcHandleType::Connection) {
        SQLHDBC handle = SQL_NULL_HDBC;
        rc = SQLAllocConnect(static_cast<SQLHENV>(parent), &handle);
        m_handle = handle;
    } else {
        SQLHSTMT handle = SQL_NULL_HSTMT;
        rc = SQLAllocStmt(static_cast<SQLHDBC>(parent), &handle);
        m_handle = handle;
    }
    if (rc != SQL_SUCCESS && rc != SQL_SUCCESS_WITH_INFO)
        m_handle = nullptr;
    return rc;
}

template <OdbcHandleType Type> void OdbcHandle<Type>::Free() noexcept {
    if (!m_handle)
        return;
    if constexpr (Type == OdbcHandleType::Environment)
        SQLFreeEnv(m_handle);
    else if constexpr (Type == OdbcHandleType::Connection)
        SQLFreeConnect(m_handle);
    else
        SQLFreeStmt(m_handle, SQL_DROP);
    m_handle = nullptr;
}

template class OdbcHandle<OdbcHandleType::Environment>;
template class OdbcHandle<OdbcHandleType::Connection>;
template class OdbcHandle<OdbcHandleType::Statement>;

} // namespace odbcrun
