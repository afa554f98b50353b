#include "odbcrun/core/TableJournal.h"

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

// The list's path is a text value: its quotes are doubled, so it can't end the literal.
TEST(TableJournalTest, TheListPathIsQuoted) {
    EXPECT_EQ(JournalTableInsert(u"j", u"/d/o'brien/scripts.txt", 2, 7, 700),
              u"insert into j (list_file, entry_no, batch_no, text_offset) values "
              u"('/d/o''brien/scripts.txt', 2, 7, 700)");
    EXPECT_EQ(JournalTableClear(u"j", u"it's"), u"delete from j where list_file = 'it''s'");
}
