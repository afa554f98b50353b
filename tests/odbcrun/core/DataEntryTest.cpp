/*
 * Checks when a script counts as a data entry. DataEntryScan takes text over any number of Feed
 * calls, and Finish answers whether all of it was inserts of literal rows, comments, go lines, the
 * transaction markers the splitter drops and a few session settings. IsDataEntry answers the same
 * for a path. A .BCP file is accepted by its name alone. A script is read from disk, with or
 * without a UTF-8 or UTF-16 byte order mark, and then scanned, unless the run has been stopped.
 */
#include "odbcrun/core/fast/DataEntry.h"

#include <gtest/gtest.h>

#include <atomic>
#include <filesystem>
#include <fstream>

using namespace odbcrun;

namespace {

bool ScanWhole(std::u16string_view text) {
    DataEntryScan scan;
    scan.Feed(text);
    return scan.Finish();
}

// The same text fed one code unit at a time: every cut of a pair, a marker or a "go" line.
bool ScanByUnit(std::u16string_view text) {
    DataEntryScan scan;
    for (const char16_t c : text) {
        scan.Feed(std::u16string_view(&c, 1));
    }
    return scan.Finish();
}

struct Case {
    const char* what;
    std::u16string text;
    bool data;
};

class DataEntryScanTest : public testing::TestWithParam<Case> {};

// Both ways must give the same answer, so a string, comment, marker or go line cut between Feed
// calls has to be carried over to the next call.
TEST_P(DataEntryScanTest, TellsDataEntries) {
    const Case& c = GetParam();
    EXPECT_EQ(ScanWhole(c.text), c.data) << c.what;
    EXPECT_EQ(ScanByUnit(c.text), c.data) << c.what << " (fed by unit)";
}

// A literal of 5000 units shows that a long line inside a string does not by itself make this
// script fail the scan.
const std::u16string kLong(5000, u'x');

// The scan sees the batches the splitter would send. A go line inside a string ends the batch and
// leaves the string open, so that case is not data, while the same keywords without a go line are.
// A marker with a leading space is kept, and so reads as an explicit transaction. Anything left
// open at the end fails.
INSTANTIATE_TEST_SUITE_P(
    Cases, DataEntryScanTest,
    testing::Values(
        Case{"empty", u"", true},
        Case{"plain inserts and go lines",
             u"INSERT INTO dbo.t (a, b) VALUES (1, 'x')\r\nINSERT t VALUES (2, N'y')\r\nGO\r\n"
             u"insert into [dbo].[t] values (-3, 1.5e-3), (0x1F, NULL);\ngo",
             true},
        Case{"session settings and comments",
             u"SET NOCOUNT ON\nSET ANSI_NULLS ON\nSET QUOTED_IDENTIFIER OFF\n"
             u"SET IDENTITY_INSERT [dbo].[t] ON\n-- a comment: DELETE FROM t\n"
             u"/* nested /* DROP TABLE t */ still a comment */\n"
             u"INSERT INTO t (id) VALUES (1)\nSET IDENTITY_INSERT dbo.t OFF\n",
             true},
        Case{"transaction markers the splitter drops",
             u"begin transaction --script start\nINSERT INTO t VALUES (1)\n"
             u"COMMIT TRANSACTION --script stop  \r\ngo\n",
             true},
        Case{"keywords and quotes inside literals",
             u"INSERT INTO t VALUES ('it''s; DELETE FROM t', N'go', 'x\ngo\ny')\n", false},
        Case{"keywords inside literals, no go line",
             u"INSERT INTO t VALUES ('it''s; DELETE FROM t -- /*', N'SELECT')\n", true},
        Case{"names in brackets and quotes",
             u"INSERT INTO [odd]]name] ([a b], \"c\"\"d\") VALUES (1, 2)\n", true},
        Case{"functions in values", u"INSERT INTO t VALUES (GETDATE(), CAST('1' AS int))\n", true},
        Case{"non-ASCII text", u"INSERT INTO t VALUES (N'Zoë 東京')\n", true},
        Case{"a long line", u"INSERT INTO t VALUES ('" + kLong + u"')\n", true},
        Case{"a delete", u"INSERT INTO t VALUES (1)\nDELETE FROM t\n", false},
        Case{"an update after a row without ';'", u"INSERT INTO t VALUES (1) UPDATE t SET a = 2",
             false},
        Case{"create table", u"CREATE TABLE t (a int)\nGO\nINSERT INTO t VALUES (1)\n", false},
        Case{"insert select", u"INSERT INTO t SELECT * FROM u\n", false},
        Case{"a query inside values", u"INSERT INTO t VALUES ((SELECT MAX(a) FROM u))\n", false},
        Case{"a variable", u"SET @x = 1\nINSERT INTO t VALUES (@x)\n", false},
        Case{"another session setting", u"SET XACT_ABORT ON\n", false},
        Case{"an explicit transaction", u"BEGIN TRANSACTION\nINSERT INTO t VALUES (1)\n", false},
        Case{"a marker with a leading space stays",
             u" begin transaction --script start\nINSERT INTO t VALUES (1)\n", false},
        Case{"a statement cut by a go line", u"INSERT INTO t VALUES\ngo\n(1)\n", false},
        Case{"a string cut by a go line", u"INSERT INTO t VALUES ('a\ngo\nb')\n", false},
        Case{"an unclosed string", u"INSERT INTO t VALUES ('a)\n", false},
        Case{"an unclosed comment", u"INSERT INTO t VALUES (1) /* ...\n", false},
        Case{"an unclosed row", u"INSERT INTO t VALUES (1\n", false},
        Case{"a go with a count reaches the server", u"INSERT INTO t VALUES (1)\ngo 2\n", false},
        Case{"exec", u"EXEC sp_who\n", false}));

TEST(IsDataEntry, DataFilesAndScriptsOnDisk) {
    const std::filesystem::path dir =
        std::filesystem::temp_directory_path() / ("data_entry_" + std::to_string(getpid()));
    // The folder is named after the process id so that runs at the same time do not share files.
    std::filesystem::create_directories(dir);
    const auto write = [&](const char* name, const std::string& bytes) {
        std::ofstream(dir / name, std::ios::binary) << bytes;
        return (dir / name).u16string();
    };
    std::atomic<int> running{0};
    // A data file is the server's to read: it need not even exist here.
    EXPECT_TRUE(IsDataEntry((dir / "Orders.BCP").u16string(), running));
    EXPECT_TRUE(
        IsDataEntry(write("rows.sql", "\xEF\xBB\xBFINSERT INTO t VALUES (1)\r\n"), running));
    // UTF-16LE: the FF FE mark, then each ASCII character followed by a zero byte.
    std::string wide = "\xFF\xFE";
    for (const char c : std::string("INSERT t VALUES (1)")) {
        wide += c;
        wide += '\0';
    }
    EXPECT_TRUE(IsDataEntry(write("wide.sql", wide), running));
    EXPECT_FALSE(IsDataEntry(write("schema.sql", "CREATE TABLE t (a int)\n"), running));
    // A script that cannot be read is not a data entry, unlike the .BCP name above.
    EXPECT_FALSE(IsDataEntry((dir / "missing.sql").u16string(), running));
    // With the run state non-zero, the answer is false even for a file that was accepted above.
    std::atomic<int> stopped{1};
    EXPECT_FALSE(IsDataEntry((dir / "rows.sql").u16string(), stopped));
    std::filesystem::remove_all(dir);
}

} // namespace
