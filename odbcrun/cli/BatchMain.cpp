#include "odbcrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "common/cli/UsageError.h"
#include "odbcrun/cli/BatchConnect.h"
#include "odbcrun/cli/BatchEnd.h"
#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/cli/BatchPlan.h"
#include "odbcrun/cli/BatchSession.h"
#include "odbcrun/core/LoadPreparation.h"
#include "odbcrun/sys/JournalFile.h"

namespace odbcrun {

bool IsBatchModeArgument(const std::string& arg) {
    return arg == "--batch" || arg == "--help" || arg == "--version";
}

int OdbcRunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    std::string error;
    if (!ParseBatchOptions(args, options, error)) {
        common::PrintUsageError(err, "odbcrun", error);
        return EXIT_NOT_STARTED;
    }
    if (options.m_action == BatchOptions::ACTION_HELP) {
        out << BatchUsage();
        return EXIT_ALL_DONE;
    }
    if (options.m_action == BatchOptions::ACTION_VERSION) {
        out << "odbcrun " << PROJECT_VERSION_TEXT << "\n";
        return EXIT_ALL_DONE;
    }
    odbcrun::LoadPlan plan;
    std::string password;
    if (!PlanFromOptions(options, plan, error) || !GetPassword(options, err, password, error)) {
        err << "odbcrun: " << error << "\n";
        return EXIT_NOT_STARTED;
    }

    BatchSession session(plan, out, err);
    if (!session.Open(password)) {
        return EXIT_NOT_STARTED;
    }
    if (session.InterruptStatus() != 0) {
        return session.InterruptStatus();
    }
    if (!options.m_strRerunLog.empty()) {
        return session.Rerun(options.m_strRerunLog);
    }
    odbcrun::FileJournalStore journals;
    odbcrun::PreparedLoad load = odbcrun::PrepareLoad(plan, session.Target(), journals);
    PrintNotes(load.m_notes, err);
    if (load.Refused()) {
        err << "odbcrun: " << load.m_strRefusal << "\n";
        return EXIT_NOT_STARTED;
    }
    const RunTotals totals = session.Run(load);
    PrintNotes(odbcrun::FinishLoad(load, totals), err);
    return ReportRun(totals, plan, session.InterruptStatus(), out, err);
}

} // namespace odbcrun
