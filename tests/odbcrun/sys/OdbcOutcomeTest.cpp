#include "tests/support/PgTest.h"

namespace {

class OdbcOutcomeTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        ASSERT_EQ(m_connection.ConnectTrusted(Server()), 0) << ToUtf8(m_connection.LastError());
        m_strTable = Unique("h6_rows");
        m_strJournal = Unique("h6_journal");
        m_strView = Unique("h6_view");
        TearDown();
        ObserverExecute(u"create table " + m_strTable + u" (id int primary key, v int)");
        ObserverExecute(u"create table " + m_strJournal + u" (batch int)");
    }

    void TearDown() override {
        m_observer.Execute(u"drop view if exists " + m_strView);
        m_observer.Execute(u"drop table if exists " + m_strTable);
        m_observer.Execute(u"drop table if exists " + m_strJournal);
    }

    std::u16string Insert(const std::u16string& rows) {
        return u"insert into " + m_strTable + u" (id) values " + rows + u";";
    }
    std::u16string Record(int batch) {
        return u"insert into " + m_strJournal + u" values (" + FromUtf8(std::to_string(batch)) +
               u")";
    }

    COdbcConnection m_connection;
    std::u16string m_strTable;
    std::u16string m_strJournal;
    std::u16string m_strView;
};

using Counts = std::vector<long long>;
using Rows = std::vector<std::u16string>;

// Every statement of a batch that is not a query gives its count of rows, in order, a
// statement that found none included; a query's result set is passed over, and the counts
// after it still come.
TEST_F(OdbcOutcomeTest, EachStatementsRowsAreCounted) {
    const struct {
        const char* name;
        std::u16string batch;
        Counts counts;
    } cases[] = {
        {"inserts, a query, an update, a delete",
         Insert(u"(1)") + Insert(u"(2), (3)") + u" select 1; update " + m_strTable +
             u" set v = 1; delete from " + m_strTable + u" where id = 2;",
         {1, 2, 3, 1}},
        {"queries only", u"select 1; select 2, 3", {}},
        {"nothing found", u"delete from " + m_strTable + u" where id = 99", {0}},
        {"a query between", u"select 1; " + Insert(u"(4), (5), (6)") + u" select 2;", {3}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ASSERT_EQ(m_connection.Execute(c.batch), 0) << ToUtf8(m_connection.LastError());
        EXPECT_TRUE(m_connection.LastOutcome().Succeeded());
        EXPECT_EQ(m_connection.LastOutcome().m_rowCounts, c.counts);
    }
}

// A failure carries the server's SQLSTATE and native code as fields, and the line made of
// them; the counts of the statements before it stay, and none of an earlier batch's do.
TEST_F(OdbcOutcomeTest, AFailureCarriesItsStateAndNativeCode) {
    ASSERT_EQ(m_connection.Execute(Insert(u"(1), (2)")), 0);
    EXPECT_EQ(m_connection.Execute(Insert(u"(3)") + Insert(u"(1)")), 1);
    const Outcome& outcome = m_connection.LastOutcome();
    EXPECT_FALSE(outcome.Succeeded());
    ASSERT_FALSE(outcome.m_diagnostics.empty());
    const Diagnostic& first = outcome.m_diagnostics.front();
    EXPECT_EQ(first.m_strState, u"23505");
    EXPECT_NE(first.m_strMessage.find(u"duplicate key"), std::u16string::npos)
        << ToUtf8(first.m_strMessage);
    // psqlODBC numbers every error the server raises 1.
    EXPECT_EQ(first.m_nNative, 1);
    EXPECT_EQ(m_connection.LastError(), DiagnosticLine(first));
    EXPECT_LE(outcome.m_rowCounts.size(), 1u);

    EXPECT_EQ(m_connection.Execute(u"do $$ begin raise exception 'h6' using errcode = 'H6001'; "
                                   u"end $$"),
              1);
    EXPECT_EQ(m_connection.LastOutcome().First().m_strState, u"H6001");
    EXPECT_TRUE(m_connection.LastOutcome().m_rowCounts.empty());
}

// A batch's record goes in its transaction: in the same round trip after the text (a line
// comment at the text's end can't swallow it), or, for a batch that must stand alone, as a
// statement of its own. The counts are the batch's only, and a rollback takes back both.
TEST_F(OdbcOutcomeTest, ARecordGoesInItsBatchsTransaction) {
    const struct {
        const char* name;
        std::u16string text;
        Counts counts;
        Rows journal;
    } cases[] = {
        {"after the text", Insert(u"(1), (2)") + u" -- the last line", {2}, {u"1"}},
        {"a batch that stands alone",
         u"create view " + m_strView + u" as select 1 as one",
         {},
         {u"1"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TearDown();
        SetUp();
        ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
        ASSERT_EQ(m_connection.Execute(Batch(c.text, Record(1))), 0)
            << ToUtf8(m_connection.LastError());
        if (!c.counts.empty()) {
            EXPECT_EQ(m_connection.LastOutcome().m_rowCounts, c.counts);
        }
        EXPECT_EQ(Observe(u"select batch from " + m_strJournal), Rows{});
        ASSERT_EQ(m_connection.Rollback(), 0);
        EXPECT_EQ(Observe(u"select count(*) from pg_views where viewname = '" + m_strView + u"'"),
                  Rows{u"0"});
        ASSERT_EQ(m_connection.Execute(Batch(c.text, Record(1))), 0);
        ASSERT_EQ(m_connection.Commit(), 0);
        EXPECT_EQ(Observe(u"select batch from " + m_strJournal), c.journal);
        EXPECT_EQ(Observe(u"select count(*) from pg_views where viewname = '" + m_strView + u"'"),
                  Rows{c.counts.empty() ? u"1" : u"0"});
    }
}

// A record that fails fails its batch, and the rollback then takes back the batch's rows.
TEST_F(OdbcOutcomeTest, AFailingRecordFailsItsBatch) {
    for (const bool standsAlone : {false, true}) {
        SCOPED_TRACE(standsAlone);
        const std::u16string text =
            standsAlone ? u"create view " + m_strView + u" as select 1 as one" : Insert(u"(7)");
        ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
        EXPECT_EQ(m_connection.Execute(Batch(text, u"insert into h6_no_such_journal values (1)")),
                  1);
        EXPECT_EQ(m_connection.LastOutcome().First().m_strState, u"42P01");
        ASSERT_EQ(m_connection.Rollback(), 0);
        ASSERT_EQ(m_connection.EnableAutoCommit(), 0);
        EXPECT_EQ(CountRows(m_strTable), u"0");
        EXPECT_EQ(Observe(u"select count(*) from pg_views where viewname = '" + m_strView + u"'"),
                  Rows{u"0"});
    }
}

} // namespace
