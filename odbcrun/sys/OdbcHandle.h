#pragma once

#include <utility>

namespace odbcrun {

// ODBC's handle types, by their values (SQL_HANDLE_ENV, SQL_HANDLE_DBC, SQL_HANDLE_STMT).
enum class OdbcHandleType : short { Environment = 1, Connection = 2, Statement = 3 };

// One ODBC handle that frees itself when it goes. Move-only, and null when it holds none.
// Kept as void* so that users of the connection class don't see the ODBC headers and
// their macros.
template <OdbcHandleType Type> class OdbcHandle {
public:
    static constexpr OdbcHandleType kType = Type;

    OdbcHandle() noexcept = default;
    ~OdbcHandle() { Free(); }
    OdbcHandle(OdbcHandle&& other) noexcept : m_handle(std::exchange(other.m_handle, nullptr)) {}
    OdbcHandle& operator=(OdbcHandle&& other) noexcept {
        if (this != &other) {
            Free();
            m_handle = std::exchange(other.m_handle, nullptr);
        }
        return *this;
    }
    OdbcHandle(const OdbcHandle&) = delete;
    OdbcHandle& operator=(const OdbcHandle&) = delete;

    // Frees the handle held, then allocates a new one under parent (the environment for a
    // connection, a connection for a statement, nothing for the environment). ODBC's
    // result code; a failure leaves the handle null.
    int Allocate(void* parent = nullptr) noexcept;
    void Free() noexcept;

    void* Get() const noexcept { return m_handle; }

private:
    void* m_handle = nullptr;
};

using OdbcEnvironment = OdbcHandle<OdbcHandleType::Environment>;
using OdbcConnectionHandle = OdbcHandle<OdbcHandleType::Connection>;
using OdbcStatement = OdbcHandle<OdbcHandleType::Statement>;

extern template class OdbcHandle<OdbcHandleType::Environment>;
extern template class OdbcHandle<OdbcHandleType::Connection>;
extern template class OdbcHandle<OdbcHandleType::Statement>;

} // namespace odbcrun
