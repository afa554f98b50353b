#include "odbcrun/core/load/LoadPreparation.h"

#include "common/core/LocalTime.h"
#include "odbcrun/core/errorlog/ErrorLog.h"
#include "odbcrun/core/journal/ResumableJournal.h"
#include "odbcrun/core/journal/ResumeCheck.h"
#include "odbcrun/core/run/RunEndText.h"
#include "odbcrun/core/text/TextCodec.h"

#include <charconv>
#include <chrono>
#include <ctime>
#include <random>

namespace odbcrun {

namespace {

// The one value a query gives as a number; false when there is none (no row, NULL) or it
// is not a number.
template <typename T> bool QueryNumber(LoadTarget& target, const std::u16string& query, T& value) {
    const std::vector<std::u16string> rows = target.QueryFirstColumn(query);
    if (rows.size() != 1) {
        return false;
    }
    const std::string text = ToUtf8(rows[0]);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The last batch the table holds of the run (of entry, or of its last entry when entry is
// -1), as a position; false when it holds none.
bool TablePosition(LoadTarget& target, const std::u16string& table, const std::string& run,
                   int entry, JournalPosition& position) {
    uint64_t batch = 0;
    uint64_t offset = 0;
    if (!IsRunId(run) ||
        (entry < 0 && !QueryNumber(target, JournalTableLastEntry(table, run), entry)) ||
        !QueryNumber(target, JournalTableLastBatch(table, run, entry), batch) ||
        !QueryNumber(target, JournalTableOffset(table, run, entry, batch), offset)) {
        return false;
    }
    position.m_nEntry = entry;
    position.m_nBatches = batch;
    position.m_nOffset = offset;
    return true;
}

// Bits that differ from run to run, for its id.
uint64_t RunSeed() {
    std::random_device device;
    const uint64_t random = (static_cast<uint64_t>(device()) << 32) ^ device();
    return random ^
           static_cast<uint64_t>(std::chrono::system_clock::now().time_since_epoch().count());
}

// Makes sure the table is there (created when missing); false with the reason in error.
bool EnsureTable(Connection& connection, const std::u16string& table, std::string& error) {
    if (connection.Execute(JournalTableProbe(table)) == 0) {
        return true;
    }
    if (connection.Execute(JournalTableCreate(table)) != 0) {
        error = "cannot create the journal table " + ToUtf8(table) + ": " +
                ToUtf8(connection.LastError());
        return false;
    }
    return true;
}

// The stopped load as the user is asked about it: the entry the run goes on with (after
// a finished entry, the next one at its start) and when the journal was last written.
StoppedLoad DescribeStoppedLoad(const ScriptList& list, const JournalState& state,
                                const ResumePoint& point, JournalStore& store,
                                const std::u16string& journalPath) {
    StoppedLoad stopped;
    const size_t entry = static_cast<size_t>(point.m_nEntry);
    stopped.m_strEntry = entry < list.m_arrScripts.size()
                             ? list.m_arrScripts[entry]
                             : FromNativeBytes(state.m_position.m_strEntry);
    stopped.m_nBatches = point.m_nBatches;
    uint64_t size = 0;
    store.Stamp(journalPath, size, stopped.m_nJournalTime);
    return stopped;
}

// Whether the run goes on with the earlier run's journal; false with a refusal in load
// when it must not start at all.
bool ChooseResume(const LoadPlan& plan, LoadTarget& target, const std::u16string& table,
                  const JournalHeader& header, JournalStore& store, const AskToContinue& ask,
                  const AskToResend& resend, PreparedLoad& load) {
    const JournalChoice& choice = plan.m_journal;
    std::string reason;
    JournalState state;
    TablePositionOf inTable;
    if (!table.empty()) {
        inTable = [&target, &table](const std::string& run, int entry, JournalPosition& position) {
            return TablePosition(target, table, run, entry, position);
        };
    }
    JournalFound found = FindResumableJournal(plan.m_list, header, inTable, choice.m_inDoubt, store,
                                              state, load.m_point, reason);
    if (found == JOURNAL_IN_DOUBT && choice.m_resume == JournalChoice::RESUME_ASK && resend) {
        const DoubtfulBatch doubt{FromNativeBytes(state.m_doubt.m_strEntry),
                                  state.m_doubt.m_nBatches};
        const JournalChoice::InDoubt answer =
            resend(doubt) ? JournalChoice::IN_DOUBT_RESEND : JournalChoice::IN_DOUBT_SKIP;
        found = FindResumableJournal(plan.m_list, header, inTable, answer, store, state,
                                     load.m_point, reason);
    }
    const bool refused = found != JOURNAL_RESUMABLE;
    if (!refused) {
        load.m_strRun = state.m_header.m_strRun;
    }
    if (choice.m_resume == JournalChoice::RESUME_ASK) {
        load.m_bResumed = !refused && ask &&
                          ask(DescribeStoppedLoad(plan.m_list, state, load.m_point, store,
                                                  load.m_strJournalPath));
        return true;
    }
    if (refused && !choice.m_bRestart) {
        load.m_strRefusal = "cannot resume: " + reason +
                            (found == JOURNAL_IN_DOUBT
                                 ? " (--in-doubt resend sends it again, --in-doubt skip takes it "
                                   "as committed)"
                                 : " (--restart loads the list from its start)");
        return false;
    }
    if (refused) {
        load.m_notes.push_back(reason + "; loading the list from its start");
    }
    load.m_bResumed = !refused;
    return true;
}

// When it was, as the user reads it: local time to the minute.
std::string WhenText(int64_t nanoseconds) {
    const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000);
    std::tm local{};
    char text[32] = "";
    if (common::ToLocalTime(seconds, local)) {
        std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    }
    return text;
}

// Whether a load that does not resume may start afresh over the journal the list has:
// false, with the refusal in load, when that journal is of a load of the list into the
// same database, stopped (which --resume continues) or completed (whose rows a new load
// would add a second time). The journal file decides, not the journal table: a completed
// run drops its table with its last records, so only the file still tells that the list
// was loaded, and when.
bool MayStartAfresh(const LoadPlan& plan, const JournalHeader& header, JournalStore& store,
                    const AskToReload& reload, PreparedLoad& load) {
    std::string text, error;
    JournalState state;
    if (!store.Read(load.m_strJournalPath, text) || !ParseJournal(text, state, error) ||
        state.m_header.m_strList != header.m_strList ||
        !SameServer(state.m_header.m_strServer, header.m_strServer) ||
        state.m_header.m_strDatabase != header.m_strDatabase) {
        return true;
    }
    const bool ask = plan.m_journal.m_resume == JournalChoice::RESUME_ASK;
    if (!state.m_bFinished) {
        // The user was asked already, and said No.
        if (ask) {
            return true;
        }
        load.m_strRefusal = ToUtf8(DisplayName(plan.m_list.m_strListFile)) +
                            " has the journal of a load that stopped part-way: --resume "
                            "continues it, --restart loads the list from its start";
        return false;
    }
    uint64_t size = 0;
    int64_t when = 0;
    store.Stamp(load.m_strJournalPath, size, when);
    if (ask && reload && reload(when)) {
        return true;
    }
    load.m_strRefusal = ToUtf8(DisplayName(plan.m_list.m_strListFile)) +
                        " was loaded completely into database " + header.m_strDatabase + " on " +
                        header.m_strServer + " at " + WhenText(when) +
                        "; loading it again would add its rows a second time" +
                        (ask ? "" : " (--restart loads it anyway)");
    return false;
}

// Starts the journal of the load: the earlier run's, or a new one.
void StartJournal(const LoadPlan& plan, LoadTarget& target, JournalStore& store,
                  const AskToContinue& ask, const AskToResend& resend, const AskToReload& reload,
                  PreparedLoad& load) {
    const ScriptList& list = plan.m_list;
    const std::u16string table = plan.m_journal.m_kind == JournalChoice::JOURNAL_TABLE
                                     ? plan.m_journal.m_strTable
                                     : std::u16string();
    JournalHeader header;
    header.m_strRun = NewRunId(RunSeed());
    header.m_strList = ToNativeBytes(list.m_strListFile);
    std::u16string server, database;
    target.GetServerAndDatabase(server, database);
    header.m_strServer = ToUtf8(server);
    header.m_strDatabase = ToUtf8(database);
    load.m_strJournalPath = JournalPathFor(list.m_strListFile);
    // A FIFO would block the run, a device never end.
    load.m_strRefusal = store.NotRegular(load.m_strJournalPath);
    if (load.Refused()) {
        return;
    }
    // Asked before the journal is judged: a run going on is no stopped load.
    load.m_strRefusal = store.HeldElsewhere(load.m_strJournalPath);
    if (load.Refused()) {
        return;
    }
    if (!table.empty() && !EnsureTable(target.Statements(), table, load.m_strRefusal)) {
        return;
    }

    if (plan.m_journal.m_resume != JournalChoice::RESUME_NEVER &&
        !ChooseResume(plan, target, table, header, store, ask, resend, load)) {
        return;
    }
    if (!load.m_bResumed && !plan.m_journal.m_bRestart &&
        !MayStartAfresh(plan, header, store, reload, load)) {
        return;
    }
    std::string error;
    if (load.m_bResumed) {
        load.m_file = store.Append(load.m_strJournalPath, error);
        if (!load.m_file) {
            load.m_strRefusal = error;
            return;
        }
    } else {
        load.m_point = ResumePoint{};
        load.m_strRun = header.m_strRun;
        load.m_file = store.Create(load.m_strJournalPath, header, error);
        if (!load.m_file && plan.m_journal.m_bTableNamed) {
            load.m_strRefusal = error;
            return;
        }
        if (!load.m_file) {
            // A list on a medium that can't be written to still loads.
            load.m_notes.push_back(error + "; the run goes on without a journal");
            return;
        }
    }
    if (!table.empty()) {
        load.m_table = std::make_unique<TableJournal>(*load.m_file, table, load.m_strRun);
        load.m_target = &target;
        load.m_strTable = table;
        load.m_bKeepTable = plan.m_journal.m_bKeepTable;
    }
}

// Why the plan's error log can't take records; empty when it can or there is none.
std::u16string LogProblem(const LoadPlan& plan) {
    return plan.m_strErrorLog.empty() ? std::u16string() : ErrorLogProblem(plan.m_strErrorLog);
}

std::string ErrorLogRefusal(const std::u16string& log, const std::u16string& problem) {
    if (problem.empty()) {
        return {};
    }
    return "the error log " + ToNativeBytes(log) + " can't be written: " + ToUtf8(problem);
}

// A completed run's records are of no more use; the table goes with the last of them.
void ForgetRun(PreparedLoad& load, std::vector<std::string>& notes) {
    Connection& connection = load.m_target->Statements();
    if (connection.Execute(JournalTableForget(load.m_strTable, load.m_strRun)) != 0) {
        notes.push_back("the journal table " + ToUtf8(load.m_strTable) +
                        " keeps the run's records: " + ToUtf8(connection.LastError()));
        return;
    }
    uint64_t left = 0;
    if (QueryNumber(*load.m_target, JournalTableCount(load.m_strTable), left) && left == 0 &&
        connection.Execute(JournalTableDrop(load.m_strTable)) != 0) {
        notes.push_back("the empty journal table " + ToUtf8(load.m_strTable) +
                        " is left: " + ToUtf8(connection.LastError()));
    }
}

} // namespace

std::string ErrorLogRefusal(const LoadPlan& plan) {
    return ErrorLogRefusal(plan.m_strErrorLog, LogProblem(plan));
}

PreparedLoad PrepareLoad(const LoadPlan& plan, LoadTarget* target, JournalStore& store,
                         const AskToContinue& ask, const AskToResend& resend,
                         const AskToReload& reload) {
    PreparedLoad load;
    load.m_strErrorLogProblem = LogProblem(plan);
    load.m_strRefusal = ErrorLogRefusal(plan.m_strErrorLog, load.m_strErrorLogProblem);
    const bool journalled = plan.m_journal.m_kind != JournalChoice::JOURNAL_NONE &&
                            !plan.m_options.m_bDryRun && !plan.m_list.m_strListFile.empty();
    if (!load.Refused() && journalled && target) {
        StartJournal(plan, *target, store, ask, resend, reload, load);
    }
    if (load.Refused()) {
        load.m_table.reset();
        load.m_file.reset();
        load.m_bResumed = false;
    }
    return load;
}

std::vector<std::string> FinishLoad(PreparedLoad& load, const RunTotals& totals) {
    std::vector<std::string> notes;
    if (!totals.m_strJournalFailure.empty()) {
        notes.push_back("the journal " + ToUtf8(DisplayName(load.m_strJournalPath)) +
                        " could not be written: " + totals.m_strJournalFailure +
                        "; the run stopped after the batch in flight, and --resume continues "
                        "exactly from the last recorded batch");
    } else if (load.m_file && !load.m_file->End(JournalEndWord(totals.m_end))) {
        notes.push_back("the journal " + ToUtf8(DisplayName(load.m_strJournalPath)) +
                        " could not be written to its end; --resume may repeat batches");
    }
    if (load.m_table && !totals.Stopped() && !load.m_bKeepTable) {
        ForgetRun(load, notes);
    }
    load.m_table.reset();
    load.m_file.reset();
    if (totals.m_bResumeMismatch) {
        notes.push_back("the script no longer splits into the batches its journal counted; "
                        "nothing of it was sent again (--restart loads the list from its start)");
    }
    return notes;
}

} // namespace odbcrun
