/*
 * Tests COdbcConnection's Execute, Commit and autocommit switches against the server PgTest
 * provides, judging each call by its return code, by LastError's one-line
 * "message,SQLSTATE,native" text and by the rows that end up stored. Each test connects
 * m_connection with a trusted login and gets a table of its own, named through Unique, with one
 * int primary key. The table is created, read and dropped through the observer, so StoredIds shows
 * what another session sees; rows that m_connection has not committed stay out of it.
 */
#include "tests/support/PgTest.h"

namespace {

class OdbcExecuteTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        ASSERT_EQ(m_connection.ConnectTrusted(Server()), 0) << ToUtf8(m_connection.LastError());
        m_strTable = Unique("h2_exec");
        // Dropping first means a table already there under that name can't make the create fail.
        ObserverExecute(u"drop table if exists " + m_strTable);
        ObserverExecute(u"create table " + m_strTable + u" (id int primary key)");
    }

    // The observer drops the table because some tests leave m_connection disconnected or ended by
    // the server.
    void TearDown() override { m_observer.Execute(u"drop table if exists " + m_strTable); }

    // Insert(3) gives "insert into <table> values (3);". The trailing ';' lets several inserts be
    // joined into one batch, as the batch tests do.
    std::u16string Insert(int id) {
        return u"insert into " + m_strTable + u" values (" + FromUtf8(std::to_string(id)) + u");";
    }

    // The ids come back as text in ascending order, for example {"1", "2", "30"}.
    std::vector<std::u16string> StoredIds() {
        return Observe(u"select id from " + m_strTable + u" order by id");
    }

    COdbcConnection m_connection;
    std::u16string m_strTable;
};

using Ids = std::vector<std::u16string>;

TEST_F(OdbcExecuteTest, MultiStatementBatchRunsWhole) {
    // The blanks, tabs and line breaks around the statements must not disturb the batch. The
    // update finds the row with id 3 only if the inserts before it ran first, so 30 shows that the
    // batch ran whole and in order.
    const std::u16string batch = u"\r\n  " + Insert(1) + u"\n\n" + Insert(2) + u"\t" + Insert(3) +
                                 u"\nupdate " + m_strTable + u" set id = id * 10 where id = 3;\n\n";
    EXPECT_EQ(m_connection.Execute(batch), 0) << ToUtf8(m_connection.LastError());
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"2", u"30"}));
}

TEST_F(OdbcExecuteTest, FailingStatementGivesOneAndTheServersDiagnostic) {
    // Setting a value first shows that the failure replaced it and didn't just append to it.
    m_connection.m_strLastError = u"earlier";
    EXPECT_EQ(m_connection.Execute(u"insert into h2_no_such_table values (1)"), 1);
    const std::string error = ToUtf8(m_connection.LastError());
    EXPECT_NE(error.find("h2_no_such_table"), std::string::npos) << error;
    EXPECT_NE(error.find(",42P01,"), std::string::npos) << error;
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
}

TEST_F(OdbcExecuteTest, LineBreaksInTheMessageBecomeBlanks) {
    EXPECT_EQ(m_connection.Execute(u"do $$ begin raise exception E'first\\r\\nsecond\\nthird'; "
                                   u"end $$"),
              1);
    const std::string error = ToUtf8(m_connection.LastError());
    // Each of '\r' and '\n' becomes one blank, so "\r\n" leaves two blanks and "\n" leaves one.
    EXPECT_NE(error.find("first  second third"), std::string::npos) << error;
    EXPECT_EQ(error.find_first_of("\r\n"), std::string::npos) << error;
}

TEST_F(OdbcExecuteTest, RowsAndMessagesCountAsSuccessAndRecordNothing) {
    // Result rows, notices and warnings are no failure, so LastError must keep this value.
    m_connection.m_strLastError = u"untouched";
    EXPECT_EQ(m_connection.Execute(u"select 1; select 2, 3"), 0);
    EXPECT_EQ(m_connection.Execute(u"do $$ begin raise notice 'just saying'; end $$"), 0);
    EXPECT_EQ(m_connection.Execute(u"do $$ begin raise warning 'careful'; end $$"), 0);
    EXPECT_EQ(m_connection.LastError(), u"untouched");
}

TEST_F(OdbcExecuteTest, NonAsciiTextRoundTrips) {
    const std::u16string text = u"Zürich – 東京 \U0001F600";
    ObserverExecute(u"alter table " + m_strTable + u" add column name text");
    EXPECT_EQ(m_connection.Execute(u"insert into " + m_strTable + u" values (1, '" + text + u"')"),
              0)
        << ToUtf8(m_connection.LastError());
    EXPECT_EQ(Observe(u"select name from " + m_strTable), Ids{text});
}

TEST_F(OdbcExecuteTest, StatementWithoutConnectionFailsWithBothCodes) {
    COdbcConnection unconnected;
    EXPECT_EQ(unconnected.Execute(u"select 1"), 1);
    EXPECT_EQ(unconnected.LastError(), u"SQLError fail (-2,-2)");
}

TEST_F(OdbcExecuteTest, NoDiagnosticRecordGivesBothCodes) {
    // A connection that has reported nothing has no record to read.
    m_connection.RecordError(-1, 2);
    EXPECT_EQ(m_connection.LastError(), u"SQLError fail (-1,100)");
}

TEST_F(OdbcExecuteTest, AutocommitOffKeepsWorkInvisibleUntilCommit) {
    ASSERT_EQ(m_connection.DisableAutoCommit(), 0) << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Execute(Insert(1)), 0);
    EXPECT_EQ(m_connection.Execute(Insert(2)), 0);
    EXPECT_EQ(StoredIds(), Ids{});
    EXPECT_EQ(m_connection.Commit(), 0);
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"2"}));

    // The next statement opens a new transaction; leaving without a commit drops it.
    EXPECT_EQ(m_connection.Execute(Insert(3)), 0);
    // Leaving without a commit drops the transaction, so the row with id 3 inserted just before is
    // never stored.
    m_connection.Disconnect();
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"2"}));
}

TEST_F(OdbcExecuteTest, AutocommitOnMakesEachStatementVisible) {
    ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
    EXPECT_EQ(m_connection.Execute(Insert(1)), 0);
    EXPECT_EQ(m_connection.Commit(), 0);
    // Switching back on takes effect for the next statement: id 2 is visible without any Commit.
    ASSERT_EQ(m_connection.EnableAutoCommit(), 0) << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Execute(Insert(2)), 0);
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"2"}));
}

TEST_F(OdbcExecuteTest, CommitWithoutTransactionSucceedsAndRecordsNothing) {
    // Commit is called both with autocommit on and right after it is switched off, before any
    // statement. Neither call fails, and neither touches LastError.
    m_connection.m_strLastError = u"untouched";
    EXPECT_EQ(m_connection.Commit(), 0);
    ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
    EXPECT_EQ(m_connection.Commit(), 0);
    EXPECT_EQ(m_connection.LastError(), u"untouched");
}

// A deferred constraint is checked only at the commit, which the server then refuses and
// rolls back.
TEST_F(OdbcExecuteTest, RefusedCommitIsReportedAndLosesTheTransaction) {
    // Both rows with code 7 are accepted, because the unique check waits until the commit. The
    // refused commit then loses both rows.
    ObserverExecute(u"alter table " + m_strTable +
                    u" add column code int unique deferrable "
                    u"initially deferred");
    ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
    EXPECT_EQ(m_connection.Execute(u"insert into " + m_strTable + u" values (1, 7)"), 0);
    EXPECT_EQ(m_connection.Execute(u"insert into " + m_strTable + u" values (2, 7)"), 0);
    EXPECT_NE(m_connection.Commit(), 0);
    EXPECT_NE(ToUtf8(m_connection.LastError()).find(",23505,"), std::string::npos)
        << ToUtf8(m_connection.LastError());
    EXPECT_EQ(StoredIds(), Ids{});
    // The connection goes on with a new transaction.
    EXPECT_EQ(m_connection.Execute(Insert(3)), 0) << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Commit(), 0);
    EXPECT_EQ(StoredIds(), Ids{u"3"});
}

TEST_F(OdbcExecuteTest, AutocommitSwitchWithoutConnectionIsReported) {
    COdbcConnection unconnected;
    EXPECT_NE(unconnected.DisableAutoCommit(), 0);
    EXPECT_EQ(unconnected.LastError(), u"SQLError fail (-2,-2)");
    unconnected.m_strLastError.clear();
    EXPECT_NE(unconnected.EnableAutoCommit(), 0);
    EXPECT_EQ(unconnected.LastError(), u"SQLError fail (-2,-2)");
}

// This driver rolls back only the failed statement of an open transaction: the work
// before and after it stays and is committed.
TEST_F(OdbcExecuteTest, FailedStatementInTransactionLosesOnlyItself) {
    ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
    EXPECT_EQ(m_connection.Execute(Insert(1)), 0);
    // The duplicate id 1 fails with 23505. The row inserted before it stays in the transaction,
    // and id 2 can still be added after it.
    EXPECT_EQ(m_connection.Execute(Insert(1)), 1);
    EXPECT_NE(ToUtf8(m_connection.LastError()).find(",23505,"), std::string::npos)
        << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Execute(Insert(2)), 0) << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Commit(), 0);
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"2"}));
}

// A failing statement inside a multi-statement batch loses the whole batch, but not the
// batches before it in the same transaction.
TEST_F(OdbcExecuteTest, FailedStatementInBatchLosesTheWholeBatch) {
    ASSERT_EQ(m_connection.DisableAutoCommit(), 0);
    EXPECT_EQ(m_connection.Execute(Insert(1)), 0);
    // In the batch 2, 1, 3, the duplicate 1 makes the rows 2 and 3 go too. The earlier 1 and the
    // later 4 are committed.
    EXPECT_EQ(m_connection.Execute(Insert(2) + Insert(1) + Insert(3)), 1);
    EXPECT_EQ(m_connection.Execute(Insert(4)), 0) << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Commit(), 0);
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"4"}));
}

TEST_F(OdbcExecuteTest, FailedStatementWithAutocommitLosesItsBatchOnly) {
    EXPECT_EQ(m_connection.Execute(Insert(1)), 0);
    // With autocommit on, the batch holding the duplicate loses its row 2 as well, while rows 1
    // and 3 from the other statements stay.
    EXPECT_EQ(m_connection.Execute(Insert(2) + Insert(1)), 1);
    EXPECT_EQ(m_connection.Execute(Insert(3)), 0);
    EXPECT_EQ(StoredIds(), (Ids{u"1", u"3"}));
}

} // namespace

namespace {

// A message longer than the 512-character buffer is kept, cut to it, with its SQLSTATE.
TEST_F(OdbcExecuteTest, ALongMessageIsKeptCutWithItsState) {
    // The 600 x's are more than the buffer holds. The test checks only that the kept text starts
    // with "ERROR: " and 400 x's and ends with the SQLSTATE and native code.
    EXPECT_EQ(m_connection.Execute(u"DO $$ begin raise exception '%', repeat('x', 600); end $$"),
              1);
    const std::string error = ToUtf8(m_connection.LastError());
    EXPECT_EQ(error.rfind("ERROR: " + std::string(400, 'x'), 0), 0u) << error;
    EXPECT_TRUE(error.ends_with(",P0001,1")) << error;
    EXPECT_EQ(m_connection.LastDiagnostic().m_strState, u"P0001");
    EXPECT_FALSE(m_connection.LostConnection());
}

// An ordinary failure leaves the connection usable; a session the server ends is a lost
// connection, for the statement that ended it and every one after it.
TEST_F(OdbcExecuteTest, ASessionTheServerEndsIsALostConnection) {
    EXPECT_EQ(m_connection.Execute(u"insert into h2_no_such_table values (1)"), 1);
    EXPECT_FALSE(m_connection.LostConnection());
    EXPECT_EQ(m_connection.Execute(u"select 1"), 0);

    // The session ends its own server process, so this statement fails. Every later statement also
    // fails, with a state of class 08, and LostConnection stays true.
    EXPECT_EQ(m_connection.Execute(u"SELECT pg_terminate_backend(pg_backend_pid())"), 1);
    EXPECT_TRUE(m_connection.LostConnection()) << ToUtf8(m_connection.LastError());
    EXPECT_NE(m_connection.LastError().find(u"terminating connection"), std::u16string::npos)
        << ToUtf8(m_connection.LastError());
    EXPECT_EQ(m_connection.Execute(Insert(1)), 1);
    EXPECT_TRUE(m_connection.LostConnection());
    EXPECT_TRUE(m_connection.LastDiagnostic().m_strState.starts_with(u"08"))
        << ToUtf8(m_connection.LastDiagnostic().m_strState);
}

} // namespace
