#pragma once

#include "odbcrun/cli/BatchView.h"
#include "odbcrun/core/server/Connection.h"

namespace odbcrun {

// Passes everything on to another connection and tells the batch view of each batch sent
// and each one that failed, with the server's reason, so the reason reaches the terminal
// and not only the error log.
class ReportingConnection : public Connection {
public:
    ReportingConnection(Connection& inner, BatchView& view) : m_inner(inner), m_view(view) {}

    int Execute(const std::u16string& statement) override;
    int Commit() override;
    int Rollback() override { return m_inner.Rollback(); }
    int EnableAutoCommit() override { return m_inner.EnableAutoCommit(); }
    int DisableAutoCommit() override { return m_inner.DisableAutoCommit(); }
    const std::u16string& LastError() const override { return m_inner.LastError(); }
    bool LostConnection() override { return m_inner.LostConnection(); }

private:
    Connection& m_inner;
    BatchView& m_view;
};

} // namespace odbcrun
