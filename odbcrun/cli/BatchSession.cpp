/*
 * Holds a batch load's connections from the connect to the run's end and routes Ctrl-C, SIGTERM
 * and SIGHUP to them. Open builds either a dry-run connection or an ODBC one plus one more per
 * extra job, each sent into the chosen database. Run wraps each connection in a ConnectionStack
 * and lists the stacks' cancellable layers under m_cancelMutex while the scripts execute. The
 * interrupt callback built in the constructor cancels whatever is listed at that moment. Open must
 * succeed before Run or Rerun, which use the connection it chose.
 */
#include "odbcrun/cli/BatchSession.h"

#include "common/sys/Terminal.h"
#include "odbcrun/cli/BatchConnect.h"
#include "odbcrun/cli/BatchEnd.h"
#include "odbcrun/cli/DryRun.h"
#include "odbcrun/cli/RerunLogCommand.h"
#include "odbcrun/core/run/ConnectionStack.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <iostream>

namespace odbcrun {

// The view treats err as a terminal only when it is std::cerr and stderr is one; the interrupt
// callback takes the same mutex Run holds while it fills and clears m_cancellables.
BatchSession::BatchSession(const odbcrun::LoadPlan& plan, BatchOptions::Verbosity verbosity,
                           std::ostream& out, std::ostream& err)
    : m_plan(plan), m_out(out), m_err(err), m_ignoreErrors(plan.m_options.m_bIgnoreErrors),
      m_batchView(out, err, &err == &std::cerr && common::StderrIsTerminal(), verbosity,
                  &m_runState),
      m_interrupt(m_runState, [this] {
          const std::lock_guard<std::mutex> lock(m_cancelMutex);
          for (CancellableConnection* connection : m_cancellables)
              connection->Cancel(
                  kCancelGrace,
                  [this](const std::u16string* statement) {
                      // Whichever connection first reports a statement that never came back writes
                      // the ending; any later report does nothing.
                      std::call_once(m_unanswered, [&] {
                          EndUnanswered(statement, m_plan.m_list, m_batchView.LastRow(),
                                        m_plan.m_strErrorLog, FromUtf8(CancelledBy()),
                                        m_interrupt.ExitStatus());
                      });
                  },
                  FromUtf8(CancelledBy()));
      }) {}

std::string BatchSession::CancelledBy() const {
    const std::string by = m_interrupt.StoppedBy();
    // The interrupt names a Ctrl-C "you"; the error log says "the user" instead.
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
    if (!SelectDatabase(*m_connection, m_plan.m_database, m_err)) {
        return false;
    }
    // The others go into the database the first one chose or made.
    DatabaseChoice use = m_plan.m_database;
    // The first connection already created the database, so the extra ones only switch to it.
    use.m_bCreate = false;
    // m_odbc is null in a dry run, so no extra connections open there; with --jobs 3 the loop runs
    // for jobs 1 and 2, giving three connections in all.
    for (int job = 1; m_odbc && job < m_plan.m_options.m_nJobs; ++job) {
        auto more = std::make_unique<COdbcConnection>();
        if (Connect(*more, m_plan.m_connection, password) != 0) {
            m_err << "odbcrun: could not connect: " << ToUtf8(more->LastError()) << "\n";
            return false;
        }
        if (!SelectDatabase(*more, use, m_err)) {
            return false;
        }
        m_extra.push_back(std::move(more));
    }
    return true;
}

RunTotals BatchSession::Run(odbcrun::PreparedLoad& load) {
    const bool dryRun = m_plan.m_options.m_bDryRun;
    ConnectionLayers layers;
    layers.m_bMergeInserts = m_plan.m_options.m_bMergeInserts;
    layers.m_bStopOnError = m_plan.m_options.m_bStopOnError;
    // A dry run has nothing to cancel, so its cancel returns 0.
    layers.m_cancel = [this] { return m_odbc ? m_odbc->Cancel() : 0; };
    std::vector<std::unique_ptr<ConnectionStack>> stacks;
    stacks.push_back(std::make_unique<ConnectionStack>(*m_connection, layers, m_runState));
    std::vector<Connection*> connections{&stacks.front()->Top()};
    for (const auto& more : m_extra) {
        COdbcConnection* odbc = more.get();
        // Each extra stack's cancel reaches its own connection, not the first one.
        layers.m_cancel = [odbc] { return odbc->Cancel(); };
        stacks.push_back(std::make_unique<ConnectionStack>(*odbc, layers, m_runState));
        connections.push_back(&stacks.back()->Top());
    }
    DryRunView dryRunView(m_out, m_err);
    RunView& view = dryRun ? static_cast<RunView&>(dryRunView) : static_cast<RunView&>(m_batchView);
    {
        // The cancellable layers are listed only once every stack is built, so an interrupt before
        // this point cancels nothing.
        const std::lock_guard<std::mutex> lock(m_cancelMutex);
        for (const auto& stack : stacks)
            m_cancellables.push_back(stack->Cancellable());
    }
    RunTotals totals = ExecuteScripts(connections, view, m_plan.m_list, m_runState, m_ignoreErrors,
                                      m_plan.m_strErrorLog, load.Journal(), load.Resume());
    {
        const std::lock_guard<std::mutex> lock(m_cancelMutex);
        // Finished and cleared under the lock, so an interrupt arriving now sees either the whole
        // list or an empty one.
        for (CancellableConnection* each : m_cancellables)
            each->Finish();
        m_cancellables.clear();
    }
    const bool stoppedByError = std::any_of(
        stacks.begin(), stacks.end(), [](const auto& stack) { return stack->StoppedByError(); });
    // A stack that stopped on an error overrides a run end reported as a stop by the user.
    if (totals.m_end == RUN_END_STOPPED_BY_USER && stoppedByError) {
        totals.m_end = RUN_END_STOPPED_BY_ERROR;
    }
    return totals;
}

int BatchSession::Rerun(const std::string& logPath) {
    // Marked running so an interrupt during the rerun can stop it.
    m_runState = RUN_STATE_RUNNING;
    const int status = RerunErrorLog(*m_connection, *m_target, logPath, m_runState, m_out, m_err);
    const int interrupted = InterruptStatus();
    // An interrupt's status, such as 130 for Ctrl-C, wins over the rerun's own status.
    return interrupted != 0 ? interrupted : status;
}

} // namespace odbcrun
