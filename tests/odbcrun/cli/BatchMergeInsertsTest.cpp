#include "BatchPgTest.h"

#include <string>
#include <vector>

using Rows = std::vector<std::string>;

namespace {

// Recreates the table, with a statement-level trigger that counts the INSERT statements the
// server ran on it: merged rows arrive in fewer statements.
const char kSchema[] =
    "drop table if exists t;\r\n"
    "drop table if exists statements;\r\n"
    "create table t (id int primary key, name text, amount numeric(12,3), ratio float, "
    "note varchar(40));\r\n"
    "create table statements (n int);\r\n"
    "insert into statements values (0);\r\n"
    "create or replace function count_statement() returns trigger language plpgsql as $$ "
    "begin update statements set n = n + 1; return null; end $$;\r\n"
    "create trigger counted after insert on t for each statement execute function "
    "count_statement();\r\n"
    "go\r\n";

} // namespace

// The batch mode with and without --merge-inserts on the same list, each run on a fresh table:
// what each printed, logged and left in the table.
class BatchMergeInsertsTest : public BatchPgTest {
protected:
    struct Outcome {
        int status;
        std::string out, err, log;
        Rows table;
        int statements;
    };

    Outcome Load(bool merge) {
        const std::string log = m_folder.File(merge ? "merged.log" : "plain.log");
        std::vector<std::string> args = {"--connect", m_strConnect, "--error-log", log};
        if (merge)
            args.push_back("--merge-inserts");
        args.push_back(m_folder.File(merge ? "merged.txt" : "plain.txt"));
        Outcome o;
        o.status = Batch(args);
        // The one difference the runs may show: which log they name.
        o.out =
            std::regex_replace(m_out, std::regex(merge ? "merged\\.log" : "plain\\.log"), "LOG");
        o.err = m_err;
        o.log = std::filesystem::exists(log) ? ErrorLogText(ScratchFolder::ReadFile(log)) : "";
        o.table = Query("select id || '|' || coalesce(name, '<null>') || '|' || "
                        "coalesce(amount::text, '<null>') || '|' || coalesce(ratio::text, "
                        "'<null>') || '|' || coalesce(note, '<null>') from t order by id");
        o.statements = std::stoi(Query("select n from statements").at(0));
        return o;
    }

    // Writes the two lists over schema.sql and data.sql, which holds data.
    void WriteLoad(const std::string& data) {
        m_folder.Write("plain.txt", "schema.sql\r\ndata.sql\r\n");
        m_folder.Write("merged.txt", "schema.sql\r\ndata.sql\r\n");
        m_folder.Write("schema.sql", kSchema);
        m_folder.Write("data.sql", data);
    }
};

// Every kind of literal reaches the table as the single-row INSERTs put it there; statements
// that can't merge (an expression, a mixed kind, a comment between) go as written. (The
// test server needs the ';' and INTO that SQL Server does without.)
TEST_F(BatchMergeInsertsTest, MergedInsertsLeaveTheSameTable) {
    WriteLoad("insert into t (id, name, amount, ratio, note) values (1, 'O''Brien', -12.5, "
              "1.5e-3, N'Zoë');\r\n"
              "insert into t (id, name, amount, ratio, note) values (2, 'Zürich ''77''', "
              "7.125, -2E+10, N'');\r\n"
              "insert into t (id, name, amount, ratio, note) values (3, NULL, NULL, NULL, "
              "NULL);\r\n"
              "INSERT INTO t (id, name, amount, ratio, note) VALUES (-4, '日本語', 0.001, 3e0, "
              "N'it''s');\r\n"
              "go\r\n"
              "insert into t values (5, 'five', 5.5, 5e5, 'v');\r\n"
              "insert into t values (6, 'six', 6.25, 6e6, 'w');\r\n"
              "-- a comment ends the run\r\n"
              "insert into t values (7, 'seven', 7.5, 7e7, 'x');\r\n"
              "insert into t values (8, 'eight', 8, 8e8, 'y');\r\n"
              "insert into t values (9, 'nine' || '!', 9.5, 9e9, 'z');\r\n"
              "insert into t values (10, 'ten', 10.5, 1e1, 'z');\r\n"
              "insert into t values (11, 'eleven', 11.5, 1.1e1, 'z');\r\n"
              "go\r\n");

    const Outcome plain = Load(false);
    const Outcome merged = Load(true);

    EXPECT_EQ(plain.status, 0) << plain.err;
    EXPECT_EQ(plain.table,
              (Rows{"-4|日本語|0.001|3|it's", "1|O'Brien|-12.500|0.0015|Zoë",
                    "2|Zürich '77'|7.125|-20000000000|", "3|<null>|<null>|<null>|<null>",
                    "5|five|5.500|500000|v", "6|six|6.250|6000000|w", "7|seven|7.500|70000000|x",
                    "8|eight|8.000|800000000|y", "9|nine!|9.500|9000000000|z", "10|ten|10.500|10|z",
                    "11|eleven|11.500|11|z"}));
    EXPECT_EQ(merged.table, plain.table);
    EXPECT_EQ(merged.status, plain.status);
    EXPECT_EQ(merged.out, plain.out);
    EXPECT_EQ(merged.err, plain.err);
    EXPECT_EQ(plain.statements, 11);
    // 1-4 as one; 5-6 as one; 7 and 8 differ in the amount's kind; 9 has an expression;
    // 10-11 as one.
    EXPECT_EQ(merged.statements, 6);
}

// A failing row inside a merged batch: the merged batch is rolled back and the batch sent as
// written, so the run prints, logs and leaves what it does without merging, and the rows of
// the failed batch before the failing one stay as they would.
TEST_F(BatchMergeInsertsTest, AFailingRowGivesTheSameLogAndTable) {
    WriteLoad(
        "insert into t values (1, 'a', 1, 1e0, 'x');\r\n"
        "insert into t values (2, 'b', 2, 2e0, 'x');\r\n"
        "go\r\n"
        "insert into t values (3, 'c', 3, 3e0, 'x');\r\n"
        "insert into t values (1, 'again', 4, 4e0, 'x');\r\n"
        "insert into t values (4, 'd', 5, 5e0, 'x');\r\n"
        "go\r\n"
        "insert into t values (5, 'e', 6, 6e0, 'x');\r\n"
        "insert into t values (6, 'f', 7, 7e0, 'this note is longer than forty characters');\r\n"
        "go\r\n"
        "insert into t values (7, 'g', 8, 8e0, 'x');\r\n"
        "insert into t values (8, 'h', 9, 9e0, 'x');\r\n");

    const Outcome plain = Load(false);
    const Outcome merged = Load(true);

    EXPECT_EQ(plain.status, 3) << plain.err;
    EXPECT_NE(plain.log.find("insert into t values (1, 'again', 4, 4e0, 'x')"), std::string::npos)
        << plain.log;
    EXPECT_NE(plain.log.find("value too long"), std::string::npos) << plain.log;
    EXPECT_EQ(merged.log, plain.log);
    // The batches that loaded went merged: one statement each.
    EXPECT_EQ(plain.statements, 4);
    EXPECT_EQ(merged.statements, 2);
    EXPECT_EQ(merged.table, plain.table);
    EXPECT_EQ(merged.status, plain.status);
    EXPECT_EQ(merged.out, plain.out);
    EXPECT_EQ(merged.err, plain.err);
}
