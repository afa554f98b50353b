/*
 * Runs the batch mode from the command line to an exit status. The options become a load plan and
 * a password. A BatchSession opens the connection. Then either the error log is rerun, or a load
 * is prepared, run and reported. Each failure before the run returns kExitNotStarted; a signal
 * caught while opening returns the signal's status.
 */
#include "odbcrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "common/cli/UsageError.h"
#include "common/core/ExitStatus.h"
#include "odbcrun/cli/BatchConnect.h"
#include "odbcrun/cli/BatchEnd.h"
#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/cli/BatchPlan.h"
#include "odbcrun/cli/BatchSession.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/sys/JournalFile.h"

#include <chrono>

namespace odbcrun {

int OdbcRunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    // Taken before the options are parsed, so the elapsed time in the end line covers connecting
    // and preparing too.
    const auto start = std::chrono::steady_clock::now();
    BatchOptions options;
    if (!common::ReadCommandLine(ParseBatchOptions, args, options, err, "odbcrun"))
        return common::kExitNotStarted;
    if (options.m_action == BatchOptions::ACTION_HELP) {
        out << BatchUsage();
        return common::kExitDone;
    }
    if (options.m_action == BatchOptions::ACTION_VERSION) {
        out << "odbcrun " << PROJECT_VERSION_TEXT << "\n";
        return common::kExitDone;
    }
    odbcrun::LoadPlan plan;
    std::string password;
    std::string error;
    // Both helpers put their reason in error, so the one message serves either failure. The
    // password is looked for only once the plan was made.
    if (!PlanFromOptions(options, plan, error) || !GetPassword(options, err, password, error)) {
        err << "odbcrun: " << error << "\n";
        return common::kExitNotStarted;
    }

    BatchSession session(plan, options.m_verbosity, out, err);
    if (!session.Open(password)) {
        return common::kExitNotStarted;
    }
    // A signal that came while the session was opening ends the run with that signal's status,
    // before anything is sent.
    if (session.InterruptStatus() != 0) {
        return session.InterruptStatus();
    }
    // A rerun takes the place of the load, so no journal store is made and no load is prepared.
    if (!options.m_strRerunLog.empty()) {
        return session.Rerun(options.m_strRerunLog);
    }
    odbcrun::FileJournalStore journals;
    odbcrun::PreparedLoad load = odbcrun::PrepareLoad(plan, session.Target(), journals);
    // The preparation's notes are printed even when it refused the load, ahead of the refusal
    // itself.
    PrintNotes(load.m_notes, err);
    if (load.Refused()) {
        err << "odbcrun: " << load.m_strRefusal << "\n";
        return common::kExitNotStarted;
    }
    const RunTotals totals = session.Run(load);
    // FinishLoad's notes go to err before ReportRun writes the summary.
    PrintNotes(odbcrun::FinishLoad(load, totals), err);
    // Read after Run returns, so the report holds the interrupt status, who stopped the run and
    // the output state that the run left.
    const RunEndReport report{session.InterruptStatus(), session.StoppedBy(), session.OutputLost(),
                              std::chrono::duration_cast<std::chrono::milliseconds>(
                                  std::chrono::steady_clock::now() - start)};
    return ReportRun(totals, plan, report, out, err);
}

} // namespace odbcrun
