#include "odbcrun/cli/BatchEnd.h"

#include "odbcrun/core/BatchRecord.h"
#include "odbcrun/core/ErrorLog.h"
#include "odbcrun/core/RunEndText.h"
#include "odbcrun/core/TextCodec.h"

#include <cstdio>
#include <unistd.h>

namespace odbcrun {

namespace {

// How the run ended and, when anything was logged, where.
void PrintSummary(const RunTotals& totals, const std::u16string& errorLog, std::ostream& out) {
    out << ToUtf8(RunEndText(totals)) << "\n";
    const std::u16string logText =
        ErrorLogEndText(totals, DisplayName(AbsolutePath(errorLog, CurrentFolder())));
    if (!logText.empty())
        out << ToUtf8(logText) << "\n";
}

} // namespace

void PrintNotes(const std::vector<std::string>& notes, std::ostream& err) {
    for (const std::string& note : notes) {
        err << "odbcrun: " << note << "\n";
    }
}

int ReportRun(const RunTotals& totals, const odbcrun::LoadPlan& plan, int interruptStatus,
              std::ostream& out, std::ostream& err) {
    if (!plan.m_options.m_bDryRun) {
        PrintSummary(totals, plan.m_strErrorLog, out);
    }
    if (totals.m_end == RUN_END_CONNECTION_LOST) {
        err << "odbcrun: connection lost: " << ToUtf8(totals.m_strLostError) << "\n";
        return EXIT_CONNECTION_LOST;
    }
    if (interruptStatus != 0) {
        return interruptStatus;
    }
    // The run stopped itself: its journal could not be written.
    if (!totals.m_strJournalFailure.empty()) {
        return EXIT_NOT_STARTED;
    }
    const bool allDone = totals.m_nErrors == 0 && totals.m_nNotFound == 0 &&
                         totals.m_nUnreadable == 0 && totals.m_nInvalid == 0;
    return allDone ? EXIT_ALL_DONE : EXIT_FAILURES;
}

void EndUnanswered(const std::u16string* statement, const ScriptList& list, int row,
                   const std::u16string& errorLog, int exitStatus) {
    if (statement && !errorLog.empty()) {
        bool header = row >= 0 && row < static_cast<int>(list.m_arrScripts.size()) &&
                      !IsDataFile(list.m_arrScripts[row]);
        const std::u16string script =
            header ? ResolveEntryPath(list, list.m_arrScripts[row]) : std::u16string();
        // The batch as the script holds it, without the journal's record it carried.
        const std::u16string batch(WithoutRecord(*statement));
        LogFailure(errorLog, &header, header ? &script : nullptr, batch,
                   u"Cancelled by the user: the server did not answer the cancel");
    }
    const std::string line = "odbcrun: the server did not answer the cancel within " +
                             std::to_string(kCancelGrace.count() / 1000) +
                             " seconds; stopped without waiting for it\n";
    std::fflush(stdout);
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    }
    _exit(exitStatus);
}

} // namespace odbcrun
