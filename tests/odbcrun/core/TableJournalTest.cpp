#include "odbcrun/core/journal/TableJournal.h"

#include <gtest/gtest.h>

using namespace odbcrun;

// The table's name goes into statements unquoted, so only names that read the same on
// every server pass.
TEST(TableJournalTest, OnlyPlainNamesPass) {
    const struct {
        const char* name;
        bool plain;
    } cases[] = {
        {"load_journal", true},
        {"_j1", true},
        {"dbo.load_journal", true},
        {"", false},
        {"1journal", false},
        {"load journal", false},
        {"j;drop table t", false},
        {"[j]", false},
        {"\"j\"", false},
        {"a.b.c", false},
        {"a.", false},
        {".a", false},
        {"j-1", false},
        {"jé", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(IsPlainTableName(c.name), c.plain) << c.name;
    }
    EXPECT_TRUE(IsPlainTableName(std::string(128, 'a')));
    EXPECT_FALSE(IsPlainTableName(std::string(129, 'a')));
}

// Records are keyed by the run's id and the entry's and batch's numbers, never by a path.
TEST(TableJournalTest, RecordsAreKeyedByTheRun) {
    EXPECT_EQ(JournalTableInsert(u"j", "5f0c2a9e41d87b36", 2, 7, 700),
              u"insert into j (run_id, entry_no, batch_no, text_offset) values "
              u"('5f0c2a9e41d87b36', 2, 7, 700)");
    EXPECT_EQ(JournalTableLastEntry(u"j", "r1"),
              u"select max(entry_no) from j where run_id = 'r1'");
    EXPECT_EQ(JournalTableForget(u"j", "r1"), u"delete from j where run_id = 'r1'");
}

// The journal the run wraps hears of everything; the record goes to the server in the
// batch's own statement text, with the run's id.
TEST(TableJournalTest, TheBatchRecordCarriesTheRunId) {
    class Counting : public BatchJournal {
    public:
        int m_nCalls = 0;
        void EntryStarted(int, const std::u16string&, const std::u16string&) override {
            ++m_nCalls;
        }
        void BatchCommitted(int, uint64_t, uint64_t) override { ++m_nCalls; }
        void EntryFinished(int, const ScriptContent*) override { ++m_nCalls; }
    } next;
    TableJournal table(next, u"j", "abc");
    EXPECT_EQ(table.BatchRecord(1, 2, 30), JournalTableInsert(u"j", "abc", 1, 2, 30));
    EXPECT_EQ(next.BatchRecord(1, 2, 30), u"");
    table.EntryStarted(1, u"a.sql", u"/d/a.sql");
    table.BatchCommitted(1, 2, 30);
    table.EntryFinished(1, nullptr);
    EXPECT_EQ(next.m_nCalls, 3);
}
