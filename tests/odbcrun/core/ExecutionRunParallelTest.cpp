#include "ExecutionRunFakes.h"

#include <mutex>

namespace {

// A connection on which a batch holding "ORPHAN" is refused by a foreign key the first time
// it is sent (another entry had not committed its parent yet), and "SCHEMA" fails the
// test if it runs while another statement does.
class KeyedConnection : public FakeConnection {
public:
    KeyedConnection(std::atomic<int>& orphanSends, std::atomic<int>& running, bool& overlapped)
        : m_orphanSends(orphanSends), m_running(running), m_overlapped(overlapped) {}

    int Execute(const Batch& batch) override {
        const std::u16string& statement = batch.m_strText;
        const int others = m_running++;
        if (statement.find(u"SCHEMA") != std::u16string::npos && others > 0) {
            m_overlapped = true;
        }
        const bool refused =
            statement.find(u"ORPHAN") != std::u16string::npos && m_orphanSends++ == 0;
        int result = FakeConnection::Execute(batch);
        if (refused) {
            result = Fail({u"23503", 1, u"insert or update violates foreign key constraint"});
        }
        --m_running;
        return result;
    }
    int Rollback() override {
        m_calls.push_back("rollback");
        return 0;
    }

private:
    std::atomic<int>& m_orphanSends;
    std::atomic<int>& m_running;
    bool& m_overlapped;
};

// What the run tells its journal, as lines, from whichever connection.
class RecordingJournal : public BatchJournal {
public:
    std::vector<std::string> m_lines;
    void EntryStarted(int entry, const std::u16string&, const std::u16string&) override {
        m_lines.push_back("start " + std::to_string(entry));
    }
    void BatchCommitted(int entry, uint64_t batch, uint64_t) override {
        m_lines.push_back("batch " + std::to_string(entry) + " " + std::to_string(batch));
    }
    void EntryFinished(int entry, const ScriptContent*) override {
        m_lines.push_back("entry " + std::to_string(entry));
    }
};

class ExecutionRunParallelTest : public ExecutionRunTest {
protected:
    std::atomic<int> m_orphanSends{0};
    std::atomic<int> m_running{0};
    bool m_bOverlapped = false;
    KeyedConnection m_first{m_orphanSends, m_running, m_bOverlapped};
    KeyedConnection m_second{m_orphanSends, m_running, m_bOverlapped};
    RecordingJournal m_journal;

    RunTotals RunJobs() {
        return ExecuteScripts({&m_first, &m_second}, m_view, m_list, m_runState, m_bIgnoreErrors,
                              m_strLogPath, &m_journal);
    }
    int Count(const std::vector<std::string>& lines, const std::string& line) {
        return static_cast<int>(std::count(lines.begin(), lines.end(), line));
    }
};

} // namespace

// A batch the foreign key refused while two entries loaded is rolled back, not counted, not
// logged and not journalled; once the group has ended its entry goes on alone from that
// batch, so every batch is committed once and journalled once, in its entry's order. The
// schema before the group and the constraints after it run alone.
TEST_F(ExecutionRunParallelTest, ARefusedBatchIsSentAgainAloneAfterTheGroup) {
    WriteFile("schema.sql", "CREATE TABLE SCHEMA_A (k int)\n");
    WriteFile("child.sql", "INSERT INTO c VALUES (1) -- ORPHAN\ngo\nINSERT INTO c VALUES (2)\n");
    WriteFile("parent.sql", "INSERT INTO p VALUES (1)\ngo\nINSERT INTO p VALUES (2)\n");
    WriteFile("keys.sql", "ALTER TABLE c ADD SCHEMA_KEY\n");
    for (const char* entry : {"schema.sql", "child.sql", "parent.sql", "keys.sql"}) {
        AddEntry(entry);
    }

    const RunTotals totals = RunJobs();

    EXPECT_FALSE(m_bOverlapped);
    EXPECT_EQ(totals.m_nDone, 6);
    EXPECT_EQ(totals.m_nErrors, 0);
    EXPECT_EQ(totals.m_nLogged, 0);
    EXPECT_EQ(LogText(), u"");
    EXPECT_EQ(m_orphanSends, 2);
    const int rollbacks = Count(m_first.m_calls, "rollback") + Count(m_second.m_calls, "rollback");
    EXPECT_EQ(rollbacks, 1);
    std::vector<std::string> sent = m_first.m_calls;
    sent.insert(sent.end(), m_second.m_calls.begin(), m_second.m_calls.end());
    EXPECT_EQ(Count(sent, "exec INSERT INTO c VALUES (2)"), 1);
    // The retried entry's batches are journalled once each, in order, then the entry.
    std::vector<std::string> child;
    for (const std::string& line : m_journal.m_lines) {
        if (line.rfind("batch 1 ", 0) == 0 || line == "entry 1") {
            child.push_back(line);
        }
    }
    EXPECT_EQ(child, (std::vector<std::string>{"batch 1 1", "batch 1 2", "entry 1"}));
    EXPECT_EQ(m_journal.m_lines.back(), "entry 3");
    EXPECT_EQ(m_view.Calls("row "),
              (std::vector<std::string>{"row 0 schema.sql|1|0", "row 2 parent.sql|2|0",
                                        "row 1 child.sql|2|0", "row 3 keys.sql|1|0"}));
}

// Rows appear in list order as entries start, whichever connection runs them; a failure
// that is no foreign key or deadlock counts and is logged at once, under its own script.
TEST_F(ExecutionRunParallelTest, OtherFailuresCountAtOnceUnderTheirOwnScript) {
    m_bIgnoreErrors = true;
    std::string many;
    for (int i = 0; i < 50; ++i) {
        many += "INSERT INTO a VALUES (" + std::to_string(i) + ")\ngo\n";
    }
    WriteFile("a.sql", many + "INSERT INTO a VALUES ('FAIL a')\n");
    WriteFile("b.sql", "INSERT INTO b VALUES ('FAIL b')\ngo\n" + many);
    AddEntry("a.sql");
    AddEntry("b.sql");

    const RunTotals totals = RunJobs();

    EXPECT_EQ(totals.m_nDone, 100);
    EXPECT_EQ(totals.m_nErrors, 2);
    EXPECT_EQ(totals.m_nLogged, 2);
    EXPECT_EQ(m_view.Calls("insert "),
              (std::vector<std::string>{"insert 0 a.sql...", "insert 1 b.sql..."}));
    const std::u16string log = LogText();
    const std::u16string recordA = Header("a.sql") + u"INSERT INTO a VALUES ('FAIL a')";
    const std::u16string recordB = Header("b.sql") + u"INSERT INTO b VALUES ('FAIL b')";
    EXPECT_NE(log.find(recordA), std::u16string::npos) << ToUtf8(log);
    EXPECT_NE(log.find(recordB), std::u16string::npos) << ToUtf8(log);
    EXPECT_EQ(Count(m_first.m_calls, "rollback") + Count(m_second.m_calls, "rollback"), 0);
}
