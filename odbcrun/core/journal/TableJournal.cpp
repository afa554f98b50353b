/*
 * Builds the SQL text, as UTF-16, for a journal table: creating and probing the table, inserting
 * one record per batch, reading back a run's last entry, batch and offset, and removing a run's
 * records and then the table. Table names and run ids are spliced in unquoted or between plain
 * quotes, so they must already pass IsPlainTableName and IsRunId; numbers go in as decimal text.
 * TableJournal returns the insert as each batch's record and hands every other call to the journal
 * it wraps.
 */
#include "odbcrun/core/journal/TableJournal.h"

#include "odbcrun/core/text/TextCodec.h"

namespace odbcrun {

namespace {

// Accepts 1 to 128 ASCII letters, digits and '_', with no digit first: "dbo" and "_t1" pass, while
// "1t" and "my-table" fail.
bool IsIdentifier(std::string_view part) {
    if (part.empty() || part.size() > 128) {
        return false;
    }
    for (size_t i = 0; i < part.size(); ++i) {
        const char c = part[i];
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_';
        const bool digit = c >= '0' && c <= '9';
        if (!letter && !(digit && i > 0)) {
            return false;
        }
    }
    return true;
}

// A run id holds no quote (IsRunId): it goes between quotes as it is.
std::u16string Quoted(const std::string& run) {
    return u"'" + FromUtf8(run) + u"'";
}

std::u16string Number(uint64_t n) {
    return FromUtf8(std::to_string(n));
}

std::u16string WhereRun(const std::string& run) {
    return u" where run_id = " + Quoted(run);
}

} // namespace

bool IsPlainTableName(std::string_view name) {
    // Only the first dot splits, so in "a.b.c" the second part "b.c" fails; ".t" and "s." fail on
    // an empty part.
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return IsIdentifier(name);
    }
    return IsIdentifier(name.substr(0, dot)) && IsIdentifier(name.substr(dot + 1));
}

std::u16string JournalTableCreate(const std::u16string& table) {
    return u"create table " + table +
           u" (run_id varchar(32) not null, entry_no int not null, batch_no bigint not null, "
           u"text_offset bigint not null)";
}

std::u16string JournalTableProbe(const std::u16string& table) {
    // Because of where 1 = 0 it returns no rows, yet it still fails when the table or one of the
    // four columns is missing, so it tests the table's shape without reading data.
    return u"select run_id, entry_no, batch_no, text_offset from " + table + u" where 1 = 0";
}

std::u16string JournalTableInsert(const std::u16string& table, const std::string& run, int entry,
                                  uint64_t batch, uint64_t offset) {
    return u"insert into " + table + u" (run_id, entry_no, batch_no, text_offset) values (" +
           Quoted(run) + u", " + Number(static_cast<uint64_t>(entry)) + u", " + Number(batch) +
           u", " + Number(offset) + u")";
}

std::u16string JournalTableLastEntry(const std::u16string& table, const std::string& run) {
    // max() over a run with no records gives a single NULL row, which the reader takes as no
    // number.
    return u"select max(entry_no) from " + table + WhereRun(run);
}

std::u16string JournalTableLastBatch(const std::u16string& table, const std::string& run,
                                     int entry) {
    return u"select max(batch_no) from " + table + WhereRun(run) + u" and entry_no = " +
           Number(static_cast<uint64_t>(entry));
}

std::u16string JournalTableOffset(const std::u16string& table, const std::string& run, int entry,
                                  uint64_t batch) {
    // max() makes the query give one value even when several records share these keys.
    return u"select max(text_offset) from " + table + WhereRun(run) + u" and entry_no = " +
           Number(static_cast<uint64_t>(entry)) + u" and batch_no = " + Number(batch);
}

std::u16string JournalTableBatchesBetween(const std::u16string& table, const std::string& run,
                                          int entry, uint64_t first, uint64_t last) {
    // For first 4, last 6 and records of batches 4 and 6, the rows are -1, 4, 6; a failed query
    // gives none at all.
    return u"select -1 union all select batch_no from " + table + WhereRun(run) +
           u" and entry_no = " + Number(static_cast<uint64_t>(entry)) + u" and batch_no between " +
           Number(first) + u" and " + Number(last);
}

std::u16string JournalTableForget(const std::u16string& table, const std::string& run) {
    return u"delete from " + table + WhereRun(run);
}

std::u16string JournalTableCount(const std::u16string& table) {
    return u"select count(*) from " + table;
}

std::u16string JournalTableDrop(const std::u16string& table) {
    return u"drop table " + table;
}

} // namespace odbcrun
