/*
 * Builds the SQL text for a journal table kept in the target database and checks that the table's
 * name can go into that text unquoted. TableJournal::BatchStarting inserts a row for each batch on
 * the same connection that runs the batch, then passes the call on to the wrapped journal. The
 * other statements select rows by list_file, so one table can hold the journals of several lists.
 */
#include "odbcrun/core/TableJournal.h"

#include "odbcrun/core/TextCodec.h"

namespace odbcrun {

namespace {

// Accepts 1 to 128 characters of ASCII letters, '_' and digits, with no digit first. So "run_2"
// passes, and "2run", "" and "a-b" fail.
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

// Doubles each single quote, so O'Brien becomes 'O''Brien' and cannot end the literal early.
std::u16string Quoted(const std::u16string& text) {
    std::u16string out = u"'";
    for (const char16_t c : text) {
        out += c;
        if (c == u'\'') {
            out += c;
        }
    }
    return out + u"'";
}

std::u16string Number(uint64_t n) {
    return FromUtf8(std::to_string(n));
}

std::u16string WhereList(const std::u16string& list) {
    return u" where list_file = " + Quoted(list);
}

} // namespace

// Splits only at the first '.'. So "dbo.journal" passes, while "a.b.c" fails because its second
// part "b.c" holds a '.', and "a." fails on its empty second part.
bool IsPlainTableName(std::string_view name) {
    const size_t dot = name.find('.');
    if (dot == std::string_view::npos) {
        return IsIdentifier(name);
    }
    return IsIdentifier(name.substr(0, dot)) && IsIdentifier(name.substr(dot + 1));
}

std::u16string JournalTableCreate(const std::u16string& table) {
    return u"create table " + table +
           u" (list_file varchar(900) not null, entry_no int not null, batch_no bigint not "
           u"null, text_offset bigint not null)";
}

// The condition is never true, so the server counts no rows; the statement fails when the table is
// missing or cannot be read.
std::u16string JournalTableProbe(const std::u16string& table) {
    return u"select count(*) from " + table + u" where 1 = 0";
}

std::u16string JournalTableClear(const std::u16string& table, const std::u16string& list) {
    return u"delete from " + table + WhereList(list);
}

std::u16string JournalTableInsert(const std::u16string& table, const std::u16string& list,
                                  int entry, uint64_t batch, uint64_t offset) {
    return u"insert into " + table + u" (list_file, entry_no, batch_no, text_offset) values (" +
           Quoted(list) + u", " + Number(static_cast<uint64_t>(entry)) + u", " + Number(batch) +
           u", " + Number(offset) + u")";
}

std::u16string JournalTableLastEntry(const std::u16string& table, const std::u16string& list) {
    return u"select max(entry_no) from " + table + WhereList(list);
}

std::u16string JournalTableLastBatch(const std::u16string& table, const std::u16string& list,
                                     int entry) {
    return u"select max(batch_no) from " + table + WhereList(list) + u" and entry_no = " +
           Number(static_cast<uint64_t>(entry));
}

std::u16string JournalTableOffset(const std::u16string& table, const std::u16string& list,
                                  int entry, uint64_t batch) {
    return u"select text_offset from " + table + WhereList(list) + u" and entry_no = " +
           Number(static_cast<uint64_t>(entry)) + u" and batch_no = " + Number(batch);
}

// The row is written before the wrapped journal hears of the batch. It goes through the batch's
// own connection, so it is part of whatever transaction is open there.
void TableJournal::BatchStarting(int entry, uint64_t batch, uint64_t offset) {
    m_connection.Execute(JournalTableInsert(m_strTable, m_strList, entry, batch, offset));
    m_next.BatchStarting(entry, batch, offset);
}

} // namespace odbcrun
