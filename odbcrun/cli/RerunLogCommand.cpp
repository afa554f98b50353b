/*
 * Runs --rerun-log in steps. PrepareRerun reads the log and may refuse, RunRerun replays the
 * records and calls Report once per record, Summary prints the totals, and FinishRerun rewrites
 * the log. The result of FinishRerun picks the exit status. Notes go to out, while refusals,
 * warnings and problems go to err with an "odbcrun: " prefix.
 */
#include "odbcrun/cli/RerunLogCommand.h"

#include "common/core/ExitStatus.h"
#include "odbcrun/core/errorlog/RerunPreparation.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/RerunFileStore.h"

#include <iterator>

namespace odbcrun {

namespace {

constexpr size_t kShownStatement = 60;

// What a record's line says of it, in the order of RerunOutcome.
constexpr const char* kOutcomeWords[] = {
    " done: ", " done by the rerun that stopped: ", " failed again: ", " left to --resume: "};
// The phrases are indexed by the outcome's value, so the array must have one entry per value, up
// to LEFT_TO_RESUME.
static_assert(std::size(kOutcomeWords) == static_cast<size_t>(RerunOutcome::LEFT_TO_RESUME) + 1);

// The statement's first line, cut to a length a line of output can hold.
std::string Shown(const std::u16string& statement) {
    // Stops at the first '\r' or '\n'. With neither present, find_first_of gives npos and the
    // whole statement is kept.
    std::u16string first = statement.substr(0, statement.find_first_of(u"\r\n"));
    if (first.size() > kShownStatement) {
        // A longer first line keeps 60 characters and gains "...", so at most 63 characters are
        // shown.
        first = first.substr(0, kShownStatement) + u"...";
    }
    return ToUtf8(first);
}

void Report(std::ostream& out, uint64_t number, const ErrorLogRecord& record, RerunOutcome outcome,
            const std::u16string& failure) {
    // A line looks like "Record 7 failed again: INSERT INTO t ... -- <failure>". The failure part
    // appears only when one is given.
    out << "Record " << number << kOutcomeWords[static_cast<size_t>(outcome)]
        << Shown(record.m_strStatement);
    if (!failure.empty()) {
        out << " -- " << ToUtf8(failure);
    }
    out << "\n" << std::flush;
}

void Summary(std::ostream& out, const RerunTotals& totals) {
    out << "Rerun: " << totals.m_nDone << " done, " << totals.m_nFailing << " still failing of "
        << totals.m_nRecords << " records";
    // Each optional part is printed only when its count is above zero.
    if (totals.m_nDoneBefore > 0) {
        out << "; " << totals.m_nDoneBefore << " of the done by the rerun that stopped";
    }
    if (totals.m_nLeftToResume > 0) {
        out << "; " << totals.m_nLeftToResume << " left to --resume";
    }
    out << "\n";
}

} // namespace

int RerunErrorLog(Connection& connection, LoadTarget& target, const std::string& logPath,
                  const std::atomic<int>& runState, std::ostream& out, std::ostream& err) {
    FileRerunStore store;
    PreparedRerun rerun = PrepareRerun(logPath, target, store);
    // Notes are printed even for a refused rerun, before the refusal itself.
    for (const std::string& note : rerun.m_notes) {
        out << note << "\n";
    }
    if (rerun.Refused()) {
        err << "odbcrun: " << rerun.m_strRefusal << "\n";
        // Refused before any record is sent.
        return common::kExitNotStarted;
    }
    for (const std::string& warning : rerun.m_warnings) {
        err << "odbcrun: " << warning << "\n";
    }
    const RerunTotals totals = RunRerun(
        rerun, connection, runState,
        [&out](uint64_t number, const ErrorLogRecord& record, RerunOutcome outcome,
               const std::u16string& failure) { Report(out, number, record, outcome, failure); });
    Summary(out, totals);
    const RerunEnd end = FinishRerun(rerun, totals);
    for (const std::string& problem : end.m_problems) {
        err << "odbcrun: " << problem << "\n";
    }
    // A stopped rerun returns before the closing line, because the log was not rewritten.
    if (end.m_bStopped) {
        return common::kExitStopped;
    }
    out << (end.m_bEmpty ? "The error log is empty: " : "Still failing in: ") << logPath
        << " (the previous log is " << rerun.m_state.m_strBackup << ")\n";
    // An empty log gives kExitDone. Records still failing give kExitFailures.
    return end.m_bEmpty ? common::kExitDone : common::kExitFailures;
}

} // namespace odbcrun
