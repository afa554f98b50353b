#pragma once

#include "odbcrun/core/BatchJournal.h"
#include "odbcrun/core/Connection.h"

#include <string>
#include <string_view>

namespace odbcrun {

// A table of the target database that records each batch inside the batch's own
// transaction, so the record and the batch's work are committed together or not at all.
// Every other call goes on to the journal it wraps.
//
// The table's name is used unquoted: one or two identifiers of letters, digits and '_'
// (not starting with a digit), joined by '.', read the same by SQL Server and others.
bool IsPlainTableName(std::string_view name);

// The statements on the table; text values are quoted with their quotes doubled.
std::u16string JournalTableCreate(const std::u16string& table);
std::u16string JournalTableProbe(const std::u16string& table);
std::u16string JournalTableClear(const std::u16string& table, const std::u16string& list);
std::u16string JournalTableInsert(const std::u16string& table, const std::u16string& list,
                                  int entry, uint64_t batch, uint64_t offset);
std::u16string JournalTableLastEntry(const std::u16string& table, const std::u16string& list);
// The batch count and offset of the last batch of entry.
std::u16string JournalTableLastBatch(const std::u16string& table, const std::u16string& list,
                                     int entry);
std::u16string JournalTableOffset(const std::u16string& table, const std::u16string& list,
                                  int entry, uint64_t batch);

class TableJournal : public BatchJournal {
public:
    TableJournal(Connection& connection, BatchJournal& next, const std::u16string& table,
                 const std::u16string& list)
        : m_connection(connection), m_next(next), m_strTable(table), m_strList(list) {}

    void EntryStarted(int entry, const std::u16string& entryText,
                      const std::u16string& path) override {
        m_next.EntryStarted(entry, entryText, path);
    }
    // A record that fails is the batch's failure too: on a server where a failure ends
    // the transaction, the batch then fails and is logged rather than lost unseen.
    void BatchStarting(int entry, uint64_t batch, uint64_t offset) override;
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override {
        m_next.BatchCommitted(entry, batch, offset);
    }
    void EntryFinished(int entry) override { m_next.EntryFinished(entry); }

private:
    Connection& m_connection;
    BatchJournal& m_next;
    std::u16string m_strTable;
    std::u16string m_strList;
};

} // namespace odbcrun
