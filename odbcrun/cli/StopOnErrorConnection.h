#pragma once

#include "odbcrun/core/server/Connection.h"

#include <atomic>

namespace odbcrun {

// Passes everything on to another connection and requests a stop of the run (stores 1 in
// runState) as soon as a statement or a commit fails.
class StopOnErrorConnection : public Connection {
public:
    StopOnErrorConnection(Connection& connection, std::atomic<int>& runState)
        : m_connection(connection), m_runState(runState) {}

    int Execute(const std::u16string& statement) override;
    int Commit() override;
    int Rollback() override { return m_connection.Rollback(); }
    int EnableAutoCommit() override { return m_connection.EnableAutoCommit(); }
    int DisableAutoCommit() override { return m_connection.DisableAutoCommit(); }
    const std::u16string& LastError() const override { return m_connection.LastError(); }
    bool LostConnection() override { return m_connection.LostConnection(); }
    // A failure has stopped the run.
    bool Stopped() const { return m_bStopped; }

private:
    void Stop();

    Connection& m_connection;
    std::atomic<int>& m_runState;
    bool m_bStopped = false;
};

} // namespace odbcrun
