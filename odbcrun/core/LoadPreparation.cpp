#include "odbcrun/core/LoadPreparation.h"

#include "odbcrun/core/ErrorLog.h"
#include "odbcrun/core/ResumableJournal.h"
#include "odbcrun/core/RunEndText.h"
#include "odbcrun/core/TextCodec.h"

#include <charconv>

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

// The last batch the table holds for the list, as a position; false when it holds none.
bool TablePosition(LoadTarget& target, const std::u16string& table, const std::u16string& list,
                   JournalPosition& position) {
    int entry = 0;
    uint64_t batch = 0;
    uint64_t offset = 0;
    if (!QueryNumber(target, JournalTableLastEntry(table, list), entry) ||
        !QueryNumber(target, JournalTableLastBatch(table, list, entry), batch) ||
        !QueryNumber(target, JournalTableOffset(table, list, entry, batch), offset)) {
        return false;
    }
    position.m_nEntry = entry;
    position.m_nBatches = batch;
    position.m_nOffset = offset;
    return true;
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
                  PreparedLoad& load) {
    const JournalChoice& choice = plan.m_journal;
    std::string reason;
    JournalState state;
    JournalPosition inTable;
    const bool tableKnows =
        !table.empty() &&
        TablePosition(target, table, DisplayName(plan.m_list.m_strListFile), inTable);
    const bool refused =
        FindResumableJournal(plan.m_list, header, tableKnows ? &inTable : nullptr, store, state,
                             load.m_point, reason) != JOURNAL_RESUMABLE;
    if (choice.m_resume == JournalChoice::RESUME_ASK) {
        load.m_bResumed = !refused && ask &&
                          ask(DescribeStoppedLoad(plan.m_list, state, load.m_point, store,
                                                  load.m_strJournalPath));
        return true;
    }
    if (refused && !choice.m_bRestart) {
        load.m_strRefusal =
            "cannot resume: " + reason + " (--restart loads the list from its start)";
        return false;
    }
    if (refused) {
        load.m_notes.push_back(reason + "; loading the list from its start");
    }
    load.m_bResumed = !refused;
    return true;
}

// Starts the journal of the load: the earlier run's, or a new one.
void StartJournal(const LoadPlan& plan, LoadTarget& target, JournalStore& store,
                  const AskToContinue& ask, PreparedLoad& load) {
    const ScriptList& list = plan.m_list;
    const std::u16string table = plan.m_journal.m_kind == JournalChoice::JOURNAL_TABLE
                                     ? plan.m_journal.m_strTable
                                     : std::u16string();
    JournalHeader header;
    header.m_strList = ToNativeBytes(list.m_strListFile);
    std::u16string server, database;
    target.GetServerAndDatabase(server, database);
    header.m_strServer = ToUtf8(server);
    header.m_strDatabase = ToUtf8(database);
    load.m_strJournalPath = JournalPathFor(list.m_strListFile);
    const std::u16string listName = DisplayName(list.m_strListFile);
    Connection& connection = target.Statements();
    if (!table.empty() && !EnsureTable(connection, table, load.m_strRefusal)) {
        return;
    }

    if (plan.m_journal.m_resume != JournalChoice::RESUME_NEVER &&
        !ChooseResume(plan, target, table, header, store, ask, load)) {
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
        load.m_file = store.Create(load.m_strJournalPath, header, error);
        if (!load.m_file && !table.empty()) {
            load.m_strRefusal = error;
            return;
        }
        if (!load.m_file) {
            // A list on a medium that can't be written to still loads.
            load.m_notes.push_back(error + "; the run goes on without a journal");
            return;
        }
        if (!table.empty() && connection.Execute(JournalTableClear(table, listName)) != 0) {
            load.m_strRefusal = "cannot clear the journal table " + ToUtf8(table) + ": " +
                                ToUtf8(connection.LastError());
            return;
        }
    }
    if (!table.empty()) {
        load.m_table = std::make_unique<TableJournal>(connection, *load.m_file, table, listName);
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

} // namespace

std::string ErrorLogRefusal(const LoadPlan& plan) {
    return ErrorLogRefusal(plan.m_strErrorLog, LogProblem(plan));
}

PreparedLoad PrepareLoad(const LoadPlan& plan, LoadTarget* target, JournalStore& store,
                         const AskToContinue& ask) {
    PreparedLoad load;
    load.m_strErrorLogProblem = LogProblem(plan);
    load.m_strRefusal = ErrorLogRefusal(plan.m_strErrorLog, load.m_strErrorLogProblem);
    const bool journalled = plan.m_journal.m_kind != JournalChoice::JOURNAL_NONE &&
                            !plan.m_options.m_bDryRun && !plan.m_list.m_strListFile.empty();
    if (!load.Refused() && journalled && target) {
        StartJournal(plan, *target, store, ask, load);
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
    if (load.m_file && !load.m_file->End(JournalEndWord(totals.m_end))) {
        notes.push_back("the journal " + ToUtf8(DisplayName(load.m_strJournalPath)) +
                        " could not be written to its end; --resume may repeat batches");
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
