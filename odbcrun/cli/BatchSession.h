#pragma once

#include "common/sys/BrokenPipe.h"
#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/cli/BatchView.h"
#include "odbcrun/cli/InterruptStop.h"
#include "odbcrun/cli/OdbcLoadTarget.h"
#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/core/run/CancellableConnection.h"
#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/server/Connection.h"
#include "odbcrun/sys/OdbcConnection.h"

#include <atomic>
#include <memory>
#include <mutex>
#include <ostream>
#include <string>
#include <vector>

namespace odbcrun {

// The batch mode's hold on a load from its connection to its run's end: the connection
// (ODBC, or nothing for a dry run), the run's state, its view, and Ctrl-C and SIGTERM,
// which stop the run and, the second time, cancel the statement in progress.
class BatchSession {
public:
    BatchSession(const odbcrun::LoadPlan& plan, BatchOptions::Verbosity verbosity,
                 std::ostream& out, std::ostream& err);
    BatchSession(const BatchSession&) = delete;
    BatchSession& operator=(const BatchSession&) = delete;

    // Connects and sends the create and use statements, then opens the connections beside
    // it that --jobs asks for, each into the same database; false, told on err, when any
    // failed.
    bool Open(const std::string& password);
    // What the load's preparation asks of the server; null for a dry run.
    odbcrun::LoadTarget* Target() { return m_target.get(); }
    // Runs the prepared load to its end.
    RunTotals Run(odbcrun::PreparedLoad& load);
    // --rerun-log: reruns the error log's records instead of a list; the exit status.
    int Rerun(const std::string& logPath);

    // 130, 143 or 129 when a Ctrl-C, SIGTERM or SIGHUP arrived; 0 when none did.
    int InterruptStatus() const { return m_interrupt.Interrupted() ? m_interrupt.ExitStatus() : 0; }
    // Who stopped the run: "you" (Ctrl-C), "SIGTERM" or "SIGHUP".
    std::string StoppedBy() const { return m_interrupt.StoppedBy(); }
    // Some output could not be written: the run stopped after the statement in progress.
    bool OutputLost() const { return m_batchView.OutputLost(); }

private:
    // Who cancelled a statement, as its failure in the error log names it.
    std::string CancelledBy() const;

    // A closed output fails a write instead of ending the process.
    common::BrokenPipeIgnored m_brokenPipe;
    const odbcrun::LoadPlan& m_plan;
    std::ostream& m_out;
    std::ostream& m_err;
    std::atomic<int> m_runState{RUN_STATE_IDLE};
    std::atomic<bool> m_ignoreErrors;
    // The run's connections (one per job), while there are statements to cancel on them.
    std::mutex m_cancelMutex;
    std::vector<CancellableConnection*> m_cancellables;
    // The first connection that doesn't give its statement back ends the process, once.
    std::once_flag m_unanswered;
    BatchView m_batchView;
    InterruptStop m_interrupt;
    std::unique_ptr<Connection> m_dryRun;
    std::unique_ptr<COdbcConnection> m_odbc;
    std::unique_ptr<OdbcLoadTarget> m_target;
    std::vector<std::unique_ptr<COdbcConnection>> m_extra; // beside m_odbc, for --jobs
    Connection* m_connection = nullptr;
};

} // namespace odbcrun
