#pragma once

#include "odbcrun/core/journal/BatchJournal.h"

#include <string>
#include <string_view>

namespace odbcrun {

// A table of the target database that records each batch inside the batch's own
// transaction, so the record and the batch's work are committed together or not at all.
// Records are keyed by the run's id and the entry's and batch's numbers: records of
// another run never count. Every other call goes on to the journal it wraps.
//
// The table's name is used unquoted: one or two identifiers of letters, digits and '_'
// (not starting with a digit), joined by '.', read the same by SQL Server and others.
bool IsPlainTableName(std::string_view name);

// The table a load records its batches in unless told otherwise.
inline constexpr const char16_t* kDefaultJournalTable = u"odbcrun_journal";

// The statements on the table; the run id is one IsRunId accepts.
std::u16string JournalTableCreate(const std::u16string& table);
std::u16string JournalTableProbe(const std::u16string& table);
std::u16string JournalTableInsert(const std::u16string& table, const std::string& run, int entry,
                                  uint64_t batch, uint64_t offset);
std::u16string JournalTableLastEntry(const std::u16string& table, const std::string& run);
// The batch count of the last batch of entry.
std::u16string JournalTableLastBatch(const std::u16string& table, const std::string& run,
                                     int entry);
// The batch numbers of entry in [first, last]: a row -1 first, so that a query that failed
// (no rows) is told from one that found none.
std::u16string JournalTableBatchesBetween(const std::u16string& table, const std::string& run,
                                          int entry, uint64_t first, uint64_t last);
std::u16string JournalTableOffset(const std::u16string& table, const std::string& run, int entry,
                                  uint64_t batch);
// The run's records go; the table goes when no run has records in it.
std::u16string JournalTableForget(const std::u16string& table, const std::string& run);
std::u16string JournalTableCount(const std::u16string& table);
std::u16string JournalTableDrop(const std::u16string& table);

class TableJournal : public BatchJournal {
public:
    TableJournal(BatchJournal& next, const std::u16string& table, const std::string& run)
        : m_next(next), m_strTable(table), m_strRun(run) {}

    void EntryStarted(int entry, const std::u16string& entryText,
                      const std::u16string& path) override {
        m_next.EntryStarted(entry, entryText, path);
    }
    std::u16string BatchRecord(int entry, uint64_t batch, uint64_t offset) override {
        return JournalTableInsert(m_strTable, m_strRun, entry, batch, offset);
    }
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override {
        m_next.BatchCommitted(entry, batch, offset);
    }
    void BatchInDoubt(int entry, uint64_t batch, uint64_t offset) override {
        m_next.BatchInDoubt(entry, batch, offset);
    }
    void EntryFinished(int entry, const ScriptContent* content) override {
        m_next.EntryFinished(entry, content);
    }
    void EntryMissed(int entry, const std::u16string& entryText, std::string_view word) override {
        m_next.EntryMissed(entry, entryText, word);
    }
    std::string WriteFailure() const override { return m_next.WriteFailure(); }

private:
    BatchJournal& m_next;
    std::u16string m_strTable;
    std::string m_strRun;
};

} // namespace odbcrun
