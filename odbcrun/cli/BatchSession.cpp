#include "odbcrun/cli/BatchSession.h"

#include "common/sys/Terminal.h"
#include "odbcrun/cli/BatchConnect.h"
#include "odbcrun/cli/BatchEnd.h"
#include "odbcrun/cli/DryRun.h"
#include "odbcrun/cli/ReportingConnection.h"
#include "odbcrun/cli/RerunLogCommand.h"
#include "odbcrun/cli/StopOnErrorConnection.h"
#include "odbcrun/core/MergingConnection.h"
#include "odbcrun/core/TextCodec.h"

#include <iostream>

namespace odbcrun {

BatchSession::BatchSession(const odbcrun::LoadPlan& plan, BatchOptions::Verbosity verbosity,
                           std::ostream& out, std::ostream& err)
    : m_plan(plan), m_out(out), m_err(err), m_ignoreErrors(plan.m_options.m_bIgnoreErrors),
      m_batchView(out, err, &err == &std::cerr && common::StderrIsTerminal(), verbosity,
                  &m_runState),
      m_interrupt(m_runState, [this] {
          if (CancellableConnection* connection = m_cancellable.load())
              connection->Cancel(
                  kCancelGrace,
                  [this](const std::u16string* statement) {
                      EndUnanswered(statement, m_plan.m_list, m_batchView.LastRow(),
                                    m_plan.m_strErrorLog, FromUtf8(CancelledBy()),
                                    m_interrupt.ExitStatus());
                  },
                  FromUtf8(CancelledBy()));
      }) {}

std::string BatchSession::CancelledBy() const {
    const std::string by = m_interrupt.StoppedBy();
    return by == "you" ? "the user" : by;
}

bool BatchSession::Open(const std::string& password) {
    if (m_plan.m_options.m_bDryRun) {
        m_dryRun = std::make_unique<DryRunConnection>(m_out);
        m_connection = m_dryRun.get();
    } else {
        m_odbc = std::make_unique<COdbcConnection>();
        if (Connect(*m_odbc, m_plan.m_connection, password) != 0) {
            m_err << "odbcrun: could not connect: " << ToUtf8(m_odbc->LastError()) << "\n";
            return false;
        }
        m_connection = m_odbc.get();
        m_target = std::make_unique<OdbcLoadTarget>(*m_odbc);
    }
    return SelectDatabase(*m_connection, m_plan.m_database, m_err);
}

RunTotals BatchSession::Run(odbcrun::PreparedLoad& load) {
    CancellableConnection stoppable(*m_connection,
                                    [this] { return m_odbc ? m_odbc->Cancel() : 0; });
    // Below the reporting, so that a merged try that fails and is sent again as written is
    // told of, and stops the run, only as the batch's own failure.
    MergingConnection merging(stoppable, m_runState);
    Connection& sent = m_plan.m_options.m_bMergeInserts ? static_cast<Connection&>(merging)
                                                        : static_cast<Connection&>(stoppable);
    ReportingConnection reporting(sent, m_batchView);
    Connection& told = m_plan.m_options.m_bDryRun ? sent : static_cast<Connection&>(reporting);
    StopOnErrorConnection stopOnError(told, m_runState);
    Connection& connection =
        m_plan.m_options.m_bStopOnError ? static_cast<Connection&>(stopOnError) : told;
    DryRunView dryRunView(m_out, m_err);
    RunView& view = m_plan.m_options.m_bDryRun ? static_cast<RunView&>(dryRunView)
                                               : static_cast<RunView&>(m_batchView);
    m_cancellable = &stoppable;
    RunTotals totals = ExecuteScripts(connection, view, m_plan.m_list, m_runState, m_ignoreErrors,
                                      m_plan.m_strErrorLog, load.Journal(), load.Resume());
    stoppable.Finish();
    m_cancellable = nullptr;
    if (totals.m_end == RUN_END_STOPPED_BY_USER && stopOnError.Stopped()) {
        totals.m_end = RUN_END_STOPPED_BY_ERROR;
    }
    return totals;
}

int BatchSession::Rerun(const std::string& logPath) {
    m_runState = RUN_STATE_RUNNING;
    const int status = RerunErrorLog(*m_connection, *m_target, logPath, m_runState, m_out, m_err);
    const int interrupted = InterruptStatus();
    return interrupted != 0 ? interrupted : status;
}

} // namespace odbcrun
