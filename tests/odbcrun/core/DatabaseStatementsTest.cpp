/*
 * Checks that CreateDatabaseStatement and UseStatement carry any database name and file path
 * through unchanged. The cases show how: a ']' in a name is doubled inside brackets, and a quote
 * in a path is doubled inside quotes. Plain logical file names such as Sales_dat stay bare, while
 * ones holding a space, a ']' or a leading digit are bracketed.
 */
#include "odbcrun/core/server/DatabaseStatements.h"
#include "odbcrun/core/text/TextCodec.h"

#include <gtest/gtest.h>

using namespace odbcrun;

TEST(DatabaseStatements, NamesAndPathsArriveWhole) {
    struct Case {
        std::u16string name, data, log;
        std::u16string create, use;
    } cases[] = {
        {u"Sales", u"C:\\Data\\Sales.mdf", u"C:\\Data\\Sales_log.ldf",
         u"CREATE DATABASE [Sales] ON (Name = Sales_dat, Filename='C:\\Data\\Sales.mdf') LOG ON "
         u"(Name=Sales_log, Filename='C:\\Data\\Sales_log.ldf')",
         u" use [Sales]"},
        {u"a]b", u"it's", u"''",
         u"CREATE DATABASE [a]]b] ON (Name = [a]]b_dat], Filename='it''s') "
         u"LOG ON (Name=[a]]b_log], Filename='''''')",
         u" use [a]]b]"},
        {u"My Sales", u"d", u"l",
         u"CREATE DATABASE [My Sales] ON (Name = [My Sales_dat], Filename='d') LOG ON "
         u"(Name=[My Sales_log], Filename='l')",
         u" use [My Sales]"},
        {u"1st", u"d", u"l",
         u"CREATE DATABASE [1st] ON (Name = [1st_dat], Filename='d') LOG ON (Name=[1st_log], "
         u"Filename='l')",
         u" use [1st]"},
    };
    // Each case checks both statements. The name is printed in UTF-8 on failure, so a broken case
    // can be told apart.
    for (const auto& c : cases) {
        EXPECT_EQ(CreateDatabaseStatement(c.name, c.data, c.log), c.create) << ToUtf8(c.name);
        EXPECT_EQ(UseStatement(c.name), c.use) << ToUtf8(c.name);
    }
}
