/*
 * Tests MergeInserts. It takes a batch of statement text and rewrites runs of consecutive
 * single-row INSERTs into one table and one column list as a single multi-row INSERT, returning
 * whether it merged anything. Each case pairs an input batch with either the exact expected text
 * or null when the batch must go out unchanged. Check runs one case against a row limit. The tests
 * cover accepted spellings and literals, what ends a run, INSERTs governed by IF, ELSE or WHILE,
 * and cutting at the row limit.
 */
#include "odbcrun/core/fast/InsertMerge.h"

#include <gtest/gtest.h>

#include <string>

using namespace odbcrun;

namespace {

// Turns UTF-16 into a byte string only so gtest can print it, replacing every code unit at or
// above 0x80 with '?'. For example, u"Zoë" prints as "Zo?".
std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

struct MergeCase {
    const char16_t* name;
    const char16_t* batch;
    const char16_t* merged; // null: nothing merges, the batch goes as written
};

// Merged is seeded with "untouched" so that a no-merge case proves MergeInserts left the output
// alone as well as returned false. Only the row-limit test passes a limit other than
// kMergedRowsMax.
void Check(const MergeCase& c, size_t maxRows = kMergedRowsMax) {
    std::u16string merged = u"untouched";
    const bool any = MergeInserts(c.batch, merged, maxRows);
    if (c.merged == nullptr) {
        // The merged text goes into the message so that a rewrite that should not have happened
        // shows what it produced.
        EXPECT_FALSE(any) << Narrow(c.name) << ": " << Narrow(merged);
        EXPECT_EQ(merged, u"untouched") << Narrow(c.name);
    } else {
        EXPECT_TRUE(any) << Narrow(c.name);
        // The narrowed comparison gives a readable diff. The exact UTF-16 comparison on the next
        // line still fails on non-ASCII differences that both sides narrow to '?'.
        EXPECT_EQ(Narrow(merged), Narrow(c.merged)) << Narrow(c.name);
        EXPECT_EQ(merged, c.merged) << Narrow(c.name);
    }
}

} // namespace

// Consecutive single-row INSERTs into one table with one column list become one INSERT, in
// every spelling the scripts use; the first row's statement stays as written.
TEST(InsertMergeTest, SingleRowInsertsOfOneTableMerge) {
    // The expected outputs show the shape of a merge. The first statement keeps its own spacing
    // and column list. Each later row adds only its parenthesised values after a bare ",", and the
    // ending of the run's last statement (";", line end or nothing) ends the merged one. Column
    // lists match despite different spacing inside them, as in ([Line No], "Qty") against ([Line
    // No],"Qty"). In the last case the expected text leaves the INSERT right after SET NOCOUNT ON
    // on its own and merges only the two after it.
    const MergeCase cases[] = {
        {u"with INTO and a column list",
         u"insert into t (a, b) values (1, 'x')\r\n"
         u"insert into t (a, b) values (2, 'y')\r\n",
         u"insert into t (a, b) values (1, 'x'),(2, 'y')\r\n"},
        {u"without INTO or column list", u"INSERT t VALUES (1)\nINSERT t VALUES (2)\n",
         u"INSERT t VALUES (1),(2)\n"},
        {u"keywords in any case", u"Insert Into t Values(1) iNsErT iNtO t vAlUeS(2)",
         u"Insert Into t Values(1),(2)"},
        {u"semicolons between and after",
         u"insert into t values (1);\r\ninsert into t values (2);"
         u"\r\ninsert into t values (3);\r\n",
         u"insert into t values (1),(2),(3);\r\n"},
        {u"bracketed and quoted names with schema",
         u"insert into [dbo].[Order Lines] ([Line No], \"Qty\") values (1, 2)\r\n"
         u"insert into [dbo].[Order Lines] ([Line No],\"Qty\") values (3, 4)",
         u"insert into [dbo].[Order Lines] ([Line No], \"Qty\") values (1, 2),(3, 4)"},
        {u"closing bracket doubled in a name",
         u"insert into [a]]b] values (1) insert into [a]]b] "
         u"values (2)",
         u"insert into [a]]b] values (1),(2)"},
        {u"every kind of literal",
         u"insert into t values (1, -2.5, 1.5e-3, 'it''s', N'Zoë', 0x0aFF, NULL, +7)\r\n"
         u"insert into t values (-3, 4., -2E+10, '', n'', 0x, null, 8)\r\n",
         u"insert into t values (1, -2.5, 1.5e-3, 'it''s', N'Zoë', 0x0aFF, NULL, +7),"
         u"(-3, 4., -2E+10, '', n'', 0x, null, 8)\r\n"},
        {u"a string holding statement text and line ends",
         u"insert into t values ('a; insert into t values (9)\r\n-- not a comment')\r\n"
         u"insert into t values ('b')",
         u"insert into t values ('a; insert into t values (9)\r\n-- not a comment'),('b')"},
        {u"NULL fits any kind, then the column keeps the first kind",
         u"insert into t values (NULL)\ninsert into t values ('x')\ninsert into t values (NULL)\n"
         u"insert into t values ('y')",
         u"insert into t values (NULL),('x'),(NULL),('y')"},
        {u"non-ASCII names and text",
         u"insert into Tabelle (Größe) values (N'Ärger')\n"
         u"insert into Tabelle (Größe) values (N'日本語')",
         u"insert into Tabelle (Größe) values (N'Ärger'),(N'日本語')"},
        {u"text before and after the run is kept",
         u"set nocount on\r\ninsert into t values (0)\r\ninsert into t values (1)\r\n"
         u"insert into t values (2)\r\nupdate t set a = 1\r\n",
         u"set nocount on\r\ninsert into t values (0)\r\ninsert into t values (1),(2)\r\n"
         u"update t set a = 1\r\n"},
    };
    // Every case runs with the default row limit.
    for (const MergeCase& c : cases) {
        Check(c);
    }
}

// What can't go into one VALUES list, or would change what the statements mean, ends a run
// and stays as written, in place.
TEST(InsertMergeTest, AnythingElseEndsARunAndStaysAsWritten) {
    // Each column's literal must keep one kind across the run: integer, decimal, float, string, N
    // string and binary never mix, although NULL fits any kind. A comment or a non-literal value
    // ends the run, and so does trailing text after VALUES. An already multi-row INSERT neither
    // joins nor starts a run, so the lone row after it stays single. In "a name after a dot",
    // x.insert is a name and no statement, which leaves just one real INSERT.
    const MergeCase cases[] = {
        {u"a single row", u"insert into t values (1)", nullptr},
        {u"no INSERT at all", u"select 1; update t set a = 2", nullptr},
        {u"another table", u"insert into t values (1) insert into u values (2)", nullptr},
        {u"the same table spelt otherwise", u"insert into t values (1) insert into [t] values (2)",
         nullptr},
        {u"another column list", u"insert into t (a) values (1) insert into t (b) values (2)",
         nullptr},
        {u"a column list against none", u"insert into t (a) values (1) insert into t values (2)",
         nullptr},
        {u"another number of values", u"insert into t values (1) insert into t values (1, 2)",
         nullptr},
        {u"an integer then a decimal", u"insert into t values (1) insert into t values (1.5)",
         nullptr},
        {u"a decimal then a float", u"insert into t values (1.5) insert into t values (1e5)",
         nullptr},
        {u"a string then an N string", u"insert into t values ('a') insert into t values (N'b')",
         nullptr},
        {u"a number then a string", u"insert into t values (1) insert into t values ('1')",
         nullptr},
        {u"a binary then an integer", u"insert into t values (0x01) insert into t values (1)",
         nullptr},
        {u"an expression", u"insert into t values (1+1) insert into t values (2)", nullptr},
        {u"a function", u"insert into t values (getdate()) insert into t values (getdate())",
         nullptr},
        {u"a variable", u"insert into t values (@v) insert into t values (@v)", nullptr},
        {u"DEFAULT", u"insert into t values (DEFAULT) insert into t values (DEFAULT)", nullptr},
        {u"a broken literal", u"insert into t values (0x1G) insert into t values (0x1G)", nullptr},
        {u"an exponent without digits", u"insert into t values (1e) insert into t values (1e)",
         nullptr},
        {u"a comment between", u"insert into t values (1)\n-- two\ninsert into t values (2)",
         nullptr},
        {u"a block comment inside", u"insert into t /* x */ values (1) insert into t values (2)",
         nullptr},
        {u"INSERT ... SELECT", u"insert into t select 1 insert into t select 2", nullptr},
        {u"more after VALUES",
         u"insert into t values (1) on conflict do nothing\n"
         u"insert into t values (2) on conflict do nothing",
         nullptr},
        {u"an unclosed string", u"insert into t values (1) insert into t values ('x", nullptr},
        {u"a multi-row INSERT", u"insert into t values (1),(2) insert into t values (3)", nullptr},
        {u"an empty batch", u"", nullptr},
        {u"a name after a dot", u"select x.insert into t values (1) insert into t values (2)",
         nullptr},
    };
    // A null expectation here means MergeInserts must return false and leave the output untouched.
    for (const MergeCase& c : cases) {
        Check(c);
    }
}

// An INSERT that an IF, ELSE or WHILE governs is one statement with it: only the INSERTs after
// it, which start statements of their own for certain, may merge.
TEST(InsertMergeTest, AGovernedInsertIsNeverMergedWithTheStatementsAfterIt) {
    // The INSERT right after an IF condition or an ELSE stays alone, and so does the first INSERT
    // after BEGIN. Merging starts only from the INSERT after it. With just two INSERTs behind an
    // IF, one row is left after the governed one, so nothing merges. A semicolon after a governed
    // SELECT lets both following INSERTs merge.
    const MergeCase cases[] = {
        {u"IF",
         u"if @x = 1 insert into t values (1) insert into t values (2) "
         u"insert into t values (3)",
         u"if @x = 1 insert into t values (1) insert into t values (2),(3)"},
        {u"IF ... ELSE",
         u"if @x = 1 insert into t values (1) else insert into t values (2) insert into t values "
         u"(3) insert into t values (4)",
         u"if @x = 1 insert into t values (1) else insert into t values (2) insert into t values "
         u"(3),(4)"},
        {u"IF with only two", u"if @x = 1 insert into t values (1) insert into t values (2)",
         nullptr},
        {u"IF ended by a semicolon",
         u"if @x = 1 select 1; insert into t values (1) insert into t values (2)",
         u"if @x = 1 select 1; insert into t values (1),(2)"},
        {u"a BEGIN ... END block",
         u"while 1 = 0 begin insert into t values (1) "
         u"insert into t values (2) insert into t values (3) end",
         u"while 1 = 0 begin insert into t values (1) insert into t values (2),(3) end"},
    };
    // Each case runs with the default row limit.
    for (const MergeCase& c : cases) {
        Check(c);
    }
}

// A run longer than the limit goes out as several INSERTs of at most that many rows.
TEST(InsertMergeTest, RunsAreCutAtTheRowLimit) {
    // With a limit of 2, five rows are cut as 2, 2 and 1, and the leftover row stays a plain
    // single-row INSERT.
    Check({u"limit 2",
           u"insert t values (1) insert t values (2) insert t values (3) "
           u"insert t values (4) insert t values (5)",
           u"insert t values (1),(2) insert t values (3),(4) insert t values (5)"},
          2);

    // Every statement has the same shape and holds one digit cycling 0 to 9, so all 2500 form one
    // run.
    std::u16string batch;
    for (int i = 0; i < 2500; ++i) {
        batch += u"insert into t values (" + std::u16string(1, u'0' + i % 10) + u")\r\n";
    }
    std::u16string merged;
    // A limit of 1000 cuts 2500 rows into 1000, 1000 and 500, which makes three statements.
    ASSERT_TRUE(MergeInserts(batch, merged, 1000));
    size_t statements = 0;
    // The only values are digits, so each "insert" found starts a statement.
    for (size_t at = merged.find(u"insert"); at != std::u16string::npos;
         at = merged.find(u"insert", at + 1)) {
        ++statements;
    }
    EXPECT_EQ(statements, 3u);
    // Each row adds exactly one '(' and there is no column list, so 2500 shows that no row was
    // lost or doubled.
    EXPECT_EQ(std::count(merged.begin(), merged.end(), u'('), 2500);
    // The default limit used by the other tests is at most 1000.
    EXPECT_LE(kMergedRowsMax, 1000u);
}
