#include "tests/support/PgTest.h"

namespace {

using Names = std::vector<std::u16string>;

class OdbcDiscoveryTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        ASSERT_EQ(m_connection.ConnectTrusted(Server()), 0) << ToUtf8(m_connection.LastError());
    }

    COdbcConnection m_connection;
};

// PostgreSQL has no "sp_helpdb": the list is empty, the result says so, and nothing is
// recorded.
TEST_F(OdbcDiscoveryTest, DatabasesOnServerWithoutSpHelpdbAreEmptyAndSilent) {
    m_connection.m_strLastError = u"untouched";
    Names databases{u"stale"};
    EXPECT_NE(m_connection.GetDatabases(databases), 0);
    EXPECT_TRUE(databases.empty());
    EXPECT_EQ(m_connection.LastError(), u"untouched");
    // The failed call leaves the connection usable.
    EXPECT_EQ(m_connection.Execute(u"select 1"), 0) << ToUtf8(m_connection.LastError());
}

TEST_F(OdbcDiscoveryTest, DatabasesWithoutConnectionAreEmptyAndSilent) {
    COdbcConnection unconnected;
    Names databases{u"stale"};
    EXPECT_NE(unconnected.GetDatabases(databases), 0);
    EXPECT_TRUE(databases.empty());
    Names rows{u"stale"};
    EXPECT_NE(unconnected.QueryFirstColumn(u"select 1", rows), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_TRUE(unconnected.LastError().empty());
}

TEST_F(OdbcDiscoveryTest, FetchTakesEveryRowInOrder) {
    Names rows{u"stale"};
    EXPECT_EQ(m_connection.QueryFirstColumn(u"select datname from pg_database where datname in "
                                            u"('postgres', 'template1', 'template0') order by 1",
                                            rows),
              0);
    EXPECT_EQ(rows, (Names{u"postgres", u"template0", u"template1"}));
}

TEST_F(OdbcDiscoveryTest, FetchGivesNullAsEmptyAndKeepsNonAscii) {
    Names rows;
    m_connection.QueryFirstColumn(u"values ('alpha'), (null), ('Beta'), ('Ωmega')", rows);
    EXPECT_EQ(rows, (Names{u"alpha", u"", u"Beta", u"Ωmega"}));
}

// The buffer takes 318 characters whole; a longer name arrives cut to that.
TEST_F(OdbcDiscoveryTest, FetchCutsLongNamesToTheBuffer) {
    Names rows;
    m_connection.QueryFirstColumn(u"values (repeat('a', 318)), (repeat('b', 400))", rows);
    ASSERT_EQ(rows.size(), 2u);
    EXPECT_EQ(rows[0], std::u16string(318, u'a'));
    EXPECT_EQ(rows[1], std::u16string(318, u'b'));
}

TEST_F(OdbcDiscoveryTest, FailedQueryGivesEmptyList) {
    Names rows{u"stale"};
    m_connection.m_strLastError = u"untouched";
    EXPECT_NE(m_connection.QueryFirstColumn(u"select * from h2_no_such_table", rows), 0);
    EXPECT_TRUE(rows.empty());
    EXPECT_EQ(m_connection.LastError(), u"untouched");
}

// psqlODBC can't browse, so the server list stays empty and the result says so.
TEST_F(OdbcDiscoveryTest, ServersFromDriverThatCannotBrowseAreEmpty) {
    Names servers{u"stale"};
    EXPECT_NE(m_connection.GetServers(servers), 0);
    EXPECT_TRUE(servers.empty());
    // The browse uses its own handle: the open connection is untouched.
    EXPECT_TRUE(m_connection.m_bConnected);
    EXPECT_EQ(m_connection.Execute(u"select 1"), 0) << ToUtf8(m_connection.LastError());
}

} // namespace
