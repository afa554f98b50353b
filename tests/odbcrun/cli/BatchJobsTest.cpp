#include "BatchPgTest.h"
#include "tests/support/FileSizeLimit.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/SpawnedProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <regex>
#include <thread>

using namespace std::chrono_literals;

namespace {

// Single-row batches into table, values first .. first + count - 1, each row also holding
// literals of every kind the server has to read back exactly.
std::string Rows(const std::string& table, int first, int count) {
    std::string script;
    for (int k = first; k < first + count; ++k) {
        const std::string n = std::to_string(k);
        script += "INSERT INTO " + table + " (k, s, f) VALUES (" + n + ", N'it''s Zoë " + n +
                  "', -" + n + ".5e-3);\nINSERT INTO " + table + " VALUES (-" + n +
                  ", NULL, NULL);\ngo\n";
    }
    return script;
}

// The query of a digest of a table's rows, ordered, as one text (whole, the text is longer
// than a fetch takes).
std::string Dump(const std::string& table) {
    return "select md5(string_agg(t::text, '|' order by t::text)) from " + table + " t";
}

class BatchJobsTest : public BatchPgTest {
protected:
    std::string Rows1(const std::string& query) {
        const std::vector<std::string> rows = Query(query);
        return rows.size() == 1 ? rows[0] : "(" + std::to_string(rows.size()) + " rows)";
    }
    std::string Logged() { return ErrorLogText(m_folder.Read("errors.log")); }
};

} // namespace

// Data entries loaded on one, two and four connections give the same tables, and the
// schema before them and the constraints after them run alone: the key added last would
// fail on rows loaded after it twice, and nothing is logged.
TEST_F(BatchJobsTest, SameTablesWithOneTwoAndFourJobs) {
    WriteScriptList(m_folder,
                    {{"schema.sql", "drop table if exists a;\ndrop table if exists b;\n"
                                    "create table a (k int, s varchar(40), f float);\n"
                                    "create table b (k int, s varchar(40), f float);\ngo\n"},
                     {"a1.sql", Rows("a", 1, 60)},
                     {"a2.sql", Rows("a", 61, 60)},
                     {"b1.sql", Rows("b", 1, 90)},
                     {"b2.sql", Rows("b", 91, 30)},
                     {"keys.sql", "alter table a add primary key (k);\n"
                                  "alter table b add primary key (k);\n"}});
    std::string dumpA;
    std::string dumpB;
    for (const char* jobs : {"1", "2", "4"}) {
        SCOPED_TRACE(std::string("--jobs ") + jobs);
        EXPECT_EQ(BatchOnList({"--restart", "--jobs", jobs}), 0) << m_err;
        EXPECT_EQ(Logged(), "");
        const std::string a = Rows1(Dump("a"));
        const std::string b = Rows1(Dump("b"));
        EXPECT_EQ(Rows1("select count(*) from a"), "240");
        EXPECT_EQ(Rows1("select count(*) from b"), "240");
        if (dumpA.empty()) {
            dumpA = a;
            dumpB = b;
            EXPECT_EQ(Rows1("select s || ' ' || f from a where k = 7"), "it's Zoë 7 -0.0075");
        }
        EXPECT_EQ(a, dumpA);
        EXPECT_EQ(b, dumpB);
        EXPECT_NE(m_out.find("a2.sql: 60 batches done, 0 failed"), std::string::npos) << m_out;
    }
}

// A non-data entry waits for every data entry before it and no data entry after it starts
// before it ends: the check fails unless all rows before it are in, and the rows after it go
// into a table it makes.
TEST_F(BatchJobsTest, OtherEntriesRunAlone) {
    WriteScriptList(m_folder,
                    {{"schema.sql", "create table a (k int, s varchar(40), f float);\n"},
                     {"d1.sql", Rows("a", 1, 80)},
                     {"d2.sql", Rows("a", 81, 80)},
                     {"check.sql", "do $$ begin if (select count(*) from a) <> 320 then "
                                   "raise exception 'ran before the data'; end if; end $$;\ngo\n"
                                   "create table late (k int, s varchar(40), f float);\n"},
                     {"d3.sql", Rows("late", 1, 40)},
                     {"d4.sql", Rows("late", 41, 40)}});
    EXPECT_EQ(BatchOnList({"--jobs", "4"}), 0) << m_err;
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(Rows1("select count(*) from late"), "160");
}

// Child rows in an entry before their parents' entry: a batch the foreign key refuses
// while both load is sent again once they have ended, so every row is in and nothing is
// logged. A row whose parent never comes fails again and is logged once.
TEST_F(BatchJobsTest, RowsRefusedByAForeignKeyAreSentAgainAlone) {
    std::string children;
    std::string parents;
    for (int k = 1; k <= 100; ++k) {
        // The first child's parent comes last.
        children += "INSERT INTO child VALUES (" + std::to_string(k) + ", " +
                    std::to_string(101 - k) + ")\ngo\n";
        parents += "INSERT INTO parent VALUES (" + std::to_string(k) + ")\ngo\n";
    }
    const std::string schema = "drop table if exists child;\ndrop table if exists parent;\n"
                               "create table parent (k int primary key);\n"
                               "create table child (k int, p int references parent (k));\n";
    WriteScriptList(m_folder,
                    {{"schema.sql", schema}, {"child.sql", children}, {"parent.sql", parents}});
    EXPECT_EQ(BatchOnList({"--jobs", "2"}), 0) << m_err;
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(Rows1("select count(*) || ' ' || count(distinct k) from child"), "100 100");
    EXPECT_NE(m_out.find("child.sql: 100 batches done, 0 failed"), std::string::npos) << m_out;

    WriteScriptList(m_folder, {{"schema.sql", schema},
                               {"child.sql", children + "INSERT INTO child VALUES (999, 999)\n"},
                               {"parent.sql", parents}});
    EXPECT_EQ(BatchOnList({"--restart", "--jobs", "2"}), 3) << m_err;
    const std::string logged = Logged();
    EXPECT_NE(logged.find("INSERT INTO child VALUES (999, 999)"), std::string::npos) << logged;
    EXPECT_EQ(logged.find("INSERT INTO child VALUES (999, 999)"),
              logged.rfind("INSERT INTO child VALUES (999, 999)"))
        << logged;
    EXPECT_EQ(Rows1("select count(*) from child"), "100");
    EXPECT_NE(m_out.find("child.sql: 100 batches done, 1 failed"), std::string::npos) << m_out;
}

// A batch the server chose as a deadlock victim is sent again, once the entries beside it
// have ended. The victim is made by a trigger that raises SQLSTATE 40001 the first time it
// fires (a sequence, which no rollback takes back, counts the times): a real deadlock
// between two connections can't be made to happen on cue.
TEST_F(BatchJobsTest, ADeadlockVictimIsSentAgain) {
    std::string first = "INSERT INTO v VALUES (0)\ngo\n";
    std::string second;
    for (int k = 1; k <= 50; ++k) {
        first += "INSERT INTO v VALUES (" + std::to_string(k) + ")\ngo\n";
        second += "INSERT INTO v VALUES (" + std::to_string(-k) + ")\ngo\n";
    }
    WriteScriptList(
        m_folder,
        {{"schema.sql", "create table v (k int);\ncreate sequence fired;\n"
                        "create function victim() returns trigger as $$ begin "
                        "if nextval('fired') = 1 then raise exception 'chosen as deadlock victim' "
                        "using errcode = '40001'; end if; return new; end $$ language plpgsql;\n"
                        "go\ncreate trigger victim before insert on v for each row "
                        "execute function victim();\n"},
         {"first.sql", first},
         {"second.sql", second}});
    EXPECT_EQ(BatchOnList({"--jobs", "2"}), 0) << m_err;
    EXPECT_EQ(Logged(), "");
    EXPECT_EQ(Rows1("select count(*) || ' ' || count(distinct k) from v"), "101 101");
    // 101 rows, and the one refused before.
    EXPECT_EQ(Rows1("select last_value from fired"), "102");
}

// kill -9 lands anywhere in a load on two connections, between any two commits of either
// entry and any line of the journal; --resume then loads the rest: every row once, in a
// table without a key where a row sent twice would show.
TEST_F(BatchJobsTest, EveryRowOnceAfterKillsDuringJobs) {
    constexpr int kScripts = 4;
    constexpr int kBatches = 150;
    std::vector<std::pair<std::string, std::string>> scripts = {
        {"schema.sql", "create table loaded (k int);\n"}};
    for (int i = 0; i < kScripts; ++i) {
        std::string rows;
        for (int k = i * kBatches; k < (i + 1) * kBatches; ++k) {
            rows += "insert into loaded values (" + std::to_string(k) + ");\ngo\n";
        }
        scripts.push_back({"rows" + std::to_string(i) + ".sql", rows});
    }
    WriteScriptList(m_folder, scripts);
    constexpr int kAll = kScripts * kBatches;
    const auto counts = [this] {
        const std::vector<std::string> rows =
            Query("select count(*) || ' ' || count(distinct k) from loaded");
        return rows.size() == 1 ? rows[0] : std::string("none");
    };
    const auto loaded = [this] {
        const std::vector<std::string> rows = Query("select count(*) from loaded");
        return rows.size() == 1 ? std::stoi(rows[0]) : -1;
    };
    constexpr int kKills = 6;
    int killed = 0;
    bool completed = false;
    for (int i = 0; i < kKills && !completed; ++i) {
        SpawnedProcess run;
        std::vector<std::string> args = {"--batch", "--connect", m_strConnect, "--error-log",
                                         m_strLog,  "--jobs",    "2"};
        if (i > 0) {
            args.push_back("--resume");
        }
        args.push_back(m_folder.File("scripts.txt"));
        ASSERT_TRUE(run.Start(ODBCRUN_PROGRAM, args)) << run.Error();
        const int target = kAll * (i + 1) / (kKills + 2);
        const auto deadline = std::chrono::steady_clock::now() + 60s;
        while (loaded() < target && std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(2ms);
        }
        ASSERT_GE(loaded(), target) << run.Err();
        run.Signal(SIGKILL);
        const ProcessEnd end = run.Wait(60s);
        completed = end == ProcessEnd::Exit(0);
        killed += end == ProcessEnd::Signal(SIGKILL) ? 1 : 0;
        const std::string now = counts();
        const size_t blank = now.find(' ');
        ASSERT_NE(blank, std::string::npos);
        EXPECT_EQ(now.substr(0, blank), now.substr(blank + 1)) << "after kill " << i + 1;
    }
    if (!completed) {
        EXPECT_EQ(BatchOnList({"--resume", "--jobs", "2"}), 0) << m_err;
    }
    EXPECT_EQ(counts(), std::to_string(kAll) + " " + std::to_string(kAll));
    EXPECT_GT(killed, 0);
}

// An error log that fills up while three connections log their failures at once is told of
// once; the end counts the failures it could not take.
TEST_F(BatchJobsTest, ALogThatFillsUpMidRunIsToldOnce) {
    std::vector<std::pair<std::string, std::string>> scripts = {
        {"schema.sql", "create table t (k int);\n"}};
    for (const std::string name : {"a", "b", "c"}) {
        std::string rows;
        for (int k = 0; k < 20; ++k) {
            rows += "insert into t values ('" + name + std::to_string(k) + "');\ngo\n";
        }
        scripts.push_back({name + ".sql", rows});
    }
    WriteScriptList(m_folder, scripts);
    // The log holds an earlier run's records; the limit lets it take a few more, far above
    // anything else the run writes.
    const std::string before = "\xFF\xFE" + Utf16Bytes(std::string(128 * 1024, '-') + "\r\n");
    m_folder.Write("errors.log", before);
    int status = 0;
    {
        const FileSizeLimit limit(before.size() + 2048);
        ASSERT_TRUE(limit.IsSet());
        status = BatchOnList({"--jobs", "3"});
    }

    EXPECT_EQ(status, 3) << m_err;
    size_t told = 0;
    for (size_t at = m_err.find("Could not open or create log file"); at != std::string::npos;
         at = m_err.find("Could not open or create log file", at + 1)) {
        ++told;
    }
    EXPECT_EQ(told, 1u) << m_err;
    const size_t after = m_folder.Read("errors.log").size();
    EXPECT_GT(after, before.size());
    EXPECT_LE(after, before.size() + 2048);
    std::smatch lost;
    ASSERT_TRUE(std::regex_search(
        m_out, lost,
        std::regex("\n([0-9]+) failed statements could not be written to the error log .*: "
                   "File too large\n")))
        << m_out;
    EXPECT_GT(std::stoi(lost[1]), 1);
    EXPECT_LT(std::stoi(lost[1]), 60);
}
