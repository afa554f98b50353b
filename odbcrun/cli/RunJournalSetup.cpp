/*
 * Sets up the journal of a batch run. The header is filled from the list file and the connection's
 * server and database. When a journal table is named, the table is made sure of first, so a resume
 * can read its position. With --resume, FindResumableJournal decides whether the old journal file
 * is appended to. Otherwise, or when a refused resume falls back through --restart, a new file is
 * created and the table's rows for the list are cleared. The result is left in setup: the file,
 * the resume point and, with a table, a TableJournal over both.
 */
#include "odbcrun/cli/RunJournalSetup.h"

#include "odbcrun/core/JournalFormat.h"
#include "odbcrun/core/TextCodec.h"
#include "odbcrun/sys/JournalResume.h"

#include <charconv>
#include <vector>

namespace {

// The one value a query gives as a number; false when there is none (no row, NULL) or it
// is not a number.
template <typename T>
bool QueryNumber(COdbcConnection& connection, const std::u16string& query, T& value) {
    std::vector<std::u16string> rows;
    connection.QueryFirstColumn(query, rows);
    // Exactly one row is required. No rows or several rows both count as no value.
    if (rows.size() != 1) {
        return false;
    }
    const std::string text = ToUtf8(rows[0]);
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // The whole text must parse: "42" gives 42, but "42x" and "" give false.
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// The last batch the table holds for the list, as a position; false when it holds none.
bool TablePosition(COdbcConnection& connection, const std::u16string& table,
                   const std::u16string& list, JournalPosition& position) {
    int entry = 0;
    uint64_t batch = 0;
    uint64_t offset = 0;
    // Each query uses the value found by the one before it: the entry, then its last batch, then
    // that batch's offset. The first failure stops the chain and leaves position unchanged.
    if (!QueryNumber(connection, JournalTableLastEntry(table, list), entry) ||
        !QueryNumber(connection, JournalTableLastBatch(table, list, entry), batch) ||
        !QueryNumber(connection, JournalTableOffset(table, list, entry, batch), offset)) {
        return false;
    }
    position.m_nEntry = entry;
    position.m_nBatches = batch;
    position.m_nOffset = offset;
    return true;
}

// Makes sure the table is there (created when missing); false with the reason in error.
bool EnsureTable(COdbcConnection& connection, const std::u16string& table, std::string& error) {
    // A successful probe means the table exists. Any failed probe leads to a create, and only a
    // failed create is reported.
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

} // namespace

bool PrepareRunJournal(const BatchOptions& options, const ScriptList& list,
                       COdbcConnection& connection, RunJournalSetup& setup, std::ostream& err,
                       std::string& error) {
    JournalHeader header;
    header.m_strList = ToNativeBytes(list.m_strListFile);
    std::u16string server, database;
    connection.GetServerAndDatabase(server, database);
    header.m_strServer = ToUtf8(server);
    header.m_strDatabase = ToUtf8(database);
    const std::u16string path = CJournalFile::PathFor(list.m_strListFile);
    const std::u16string table = FromUtf8(options.m_strJournalTable);
    const std::u16string listName = DisplayName(list.m_strListFile);
    if (!table.empty() && !EnsureTable(connection, table, error)) {
        return false;
    }

    if (options.m_bResume) {
        std::string reason;
        JournalState state;
        JournalPosition inTable;
        const bool tableKnows =
            !table.empty() && TablePosition(connection, table, listName, inTable);
        const bool refused =
            FindResumableJournal(list, header, tableKnows ? &inTable : nullptr, state,
                                 setup.m_point, reason) != JOURNAL_RESUMABLE;
        // Without --restart, a journal that can't be resumed ends the setup with the reason in
        // error.
        if (refused && !options.m_bRestart) {
            error = "cannot resume: " + reason + " (--restart loads the list from its start)";
            return false;
        }
        if (refused) {
            err << "odbcrun: " << reason << "; loading the list from its start\n";
        } else {
            setup.m_bResumed = true;
            if (!setup.m_file.Append(path, error)) {
                return false;
            }
        }
    }
    if (!setup.m_bResumed) {
        // A fresh run starts from the default resume point, which also discards any point
        // FindResumableJournal filled in before refusing.
        setup.m_point = ResumePoint{};
        if (!setup.m_file.Create(path, header, error)) {
            // With a journal table, a missing journal file is an error, because the table and the
            // file are kept together.
            if (!table.empty()) {
                return false;
            }
            // A list on a medium that can't be written to still loads.
            err << "odbcrun: " << error << "; the run goes on without a journal\n";
            setup.m_bWithoutJournal = true;
            return true;
        }
        // Clearing the list's rows means a later resume reads positions from this run only.
        if (!table.empty() && connection.Execute(JournalTableClear(table, listName)) != 0) {
            error = "cannot clear the journal table " + ToUtf8(table) + ": " +
                    ToUtf8(connection.LastError());
            return false;
        }
    }
    if (!table.empty()) {
        // Built for resumed and fresh runs alike, over the same file and the list's display name.
        setup.m_table = std::make_unique<TableJournal>(connection, setup.m_file, table, listName);
    }
    return true;
}
