/*
 * Ends a batch run. ReportRun prints the end line and what became of the failures, then turns the
 * totals and the report into the exit status. PrintNotes passes notes to err. EndUnanswered ends
 * the process at once when a cancelled statement never came back, after logging that statement in
 * the error log.
 */
#include "odbcrun/cli/BatchEnd.h"

#include "odbcrun/cli/BatchText.h"
#include "odbcrun/core/errorlog/ErrorLog.h"
#include "odbcrun/core/run/RunEndText.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/text/TextCodec.h"

#include <cstdio>
#include <unistd.h>

namespace odbcrun {

namespace {

// How the run ended and what became of its failures: where they were logged, or that they
// were not.
void PrintSummary(const RunTotals& totals, const std::u16string& errorLog,
                  const RunEndReport& report, std::ostream& out) {
    // The end line always comes first; the line about the error log follows it.
    out << RunEndLine(totals, report.m_strStoppedBy, report.m_elapsed) << "\n";
    // An empty path writes no log, so any failures can only be counted; with none, nothing is
    // added.
    if (errorLog.empty()) {
        if (totals.m_nErrors > 0)
            out << Counted(totals.m_nErrors, "failed batch was", "failed batches were")
                << " not logged (--error-log '')\n";
        return;
    }
    // The log's path is made absolute against the current folder, so the line names the full path.
    // ErrorLogEndText may have nothing to say, and then no line is printed.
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

int ReportRun(const RunTotals& totals, const odbcrun::LoadPlan& plan, const RunEndReport& report,
              std::ostream& out, std::ostream& err) {
    // A dry run's output is its statements, so no summary is added after them.
    if (!plan.m_options.m_bDryRun) {
        PrintSummary(totals, plan.m_strErrorLog, report, out);
    }
    // Flushed before anything is written to err, so the summary comes out ahead of the messages
    // that follow it.
    out.flush();
    if (report.m_bOutputLost) {
        err << "odbcrun: the output was closed; the run stopped after the statement in "
               "progress\n";
    }
    // The order of these checks decides the status when several apply. A lost connection gives 1
    // even after a signal. A signal's status wins over a stop on error or a closed output.
    if (totals.m_end == RUN_END_CONNECTION_LOST) {
        err << "odbcrun: connection lost: " << ToUtf8(totals.m_strLostError) << "\n";
        return common::kExitStopped;
    }
    if (report.m_nInterruptStatus != 0) {
        return report.m_nInterruptStatus;
    }
    if (totals.m_end == RUN_END_STOPPED_BY_ERROR || report.m_bOutputLost) {
        return common::kExitStopped;
    }
    // The run stopped itself: its journal could not be written.
    if (!totals.m_strJournalFailure.empty()) {
        return common::kExitStopped;
    }
    // Any failed batch, or any missing, unreadable or invalid entry, turns a completed run's
    // status from 0 into 3.
    const bool allDone = totals.m_nErrors == 0 && totals.m_nNotFound == 0 &&
                         totals.m_nUnreadable == 0 && totals.m_nInvalid == 0;
    return allDone ? common::kExitDone : common::kExitFailures;
}

void EndUnanswered(const std::u16string* statement, const ScriptList& list, int row,
                   const std::u16string& errorLog, const std::u16string& by, int exitStatus) {
    if (statement && !errorLog.empty()) {
        // The script's header is used only when row is a valid index into the list. A row of -1,
        // or one past the end, logs the statement without a header.
        bool header = row >= 0 && row < static_cast<int>(list.m_arrScripts.size());
        const std::u16string script =
            header ? ResolveEntryPath(list, list.m_arrScripts[row]) : std::u16string();
        LogLeftToResume(errorLog, &header, header ? &script : nullptr, *statement,
                        u"Cancelled by " + by + u": the server did not answer the cancel",
                        u"cancelled");
    }
    const std::string line = "odbcrun: the server did not answer the cancel within " +
                             std::to_string(kCancelGrace.count() / 1000) +
                             " seconds; stopped without waiting for it\n";
    // stdout is flushed by hand, since _exit skips the stream flushing that exit would do.
    std::fflush(stdout);
    if (write(STDERR_FILENO, line.data(), line.size()) < 0) {
    }
    // _exit ends the process at once, without running destructors or atexit handlers.
    _exit(exitStatus);
}

} // namespace odbcrun
