#pragma once

#include "odbcrun/core/server/Connection.h"

namespace odbcrun {

// A layer over another connection that passes everything on to it; a layer overrides only
// what it changes.
class PassThroughConnection : public Connection {
public:
    explicit PassThroughConnection(Connection& inner) : m_inner(inner) {}

    int Execute(const Batch& batch) override { return m_inner.Execute(batch); }
    int Commit() override { return m_inner.Commit(); }
    int Rollback() override { return m_inner.Rollback(); }
    int EnableAutoCommit() override { return m_inner.EnableAutoCommit(); }
    int DisableAutoCommit() override { return m_inner.DisableAutoCommit(); }
    const Outcome& LastOutcome() const override { return m_inner.LastOutcome(); }
    const std::u16string& LastError() const override { return m_inner.LastError(); }
    bool LostConnection() override { return m_inner.LostConnection(); }

protected:
    Connection& m_inner;
};

} // namespace odbcrun
