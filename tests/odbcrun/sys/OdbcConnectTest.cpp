#include "tests/support/PgTest.h"

#include "odbcrun/core/server/ConnectionString.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/UnusedPort.h"

#include <chrono>
#include <cstdlib>
#include <regex>
#include <thread>

using namespace odbcrun;

namespace {

using namespace std::chrono_literals;

class OdbcConnectTest : public PgTest {
protected:
    // The server process of the connection, as the server numbers it.
    static std::u16string BackendPid(COdbcConnection& connection) {
        std::vector<std::u16string> rows;
        connection.QueryFirstColumn(u"select pg_backend_pid()", rows);
        return rows.size() == 1 ? rows[0] : u"";
    }

    // A session ends on the server a moment after the client leaves.
    bool SessionEnds(const std::u16string& pid) {
        for (int i = 0; i < 100; ++i) {
            if (Observe(u"select pid from pg_stat_activity where pid = " + pid).empty())
                return true;
            std::this_thread::sleep_for(50ms);
        }
        return false;
    }

    // A role with this password and a database of its name (the driver's default).
    void CreateLogin(const std::u16string& role, const std::u16string& password) {
        std::u16string quoted;
        for (char16_t c : password) {
            quoted += c;
            if (c == u'\'')
                quoted += c;
        }
        ObserverExecute(u"drop database if exists " + role);
        ObserverExecute(u"drop role if exists " + role);
        ObserverExecute(u"create role " + role + u" login password '" + quoted + u"'");
        ObserverExecute(u"create database " + role + u" owner " + role);
        m_strRoles.push_back(role);
    }

    void TearDown() override {
        for (const auto& role : m_strRoles) {
            m_observer.Execute(u"drop database if exists " + role + u" with (force)");
            m_observer.Execute(u"drop role if exists " + role);
        }
    }

    std::vector<std::u16string> m_strRoles;
};

// message,SQLSTATE,native on one line.
void ExpectOneLineDiagnostic(const std::u16string& text) {
    const std::string line = ToUtf8(text);
    EXPECT_EQ(line.find_first_of("\r\n"), std::string::npos) << line;
    EXPECT_TRUE(std::regex_search(line, std::regex(".+,[0-9A-Z]{5},-?[0-9]+$"))) << line;
}

// No connection handle is held: a statement finds no handle to run on.
void ExpectNoConnectionHandle(COdbcConnection& connection) {
    EXPECT_NE(connection.Execute(u"select 1"), 0);
    EXPECT_EQ(connection.LastError(), u"SQLError fail (-2,-2)");
}

TEST_F(OdbcConnectTest, TrustedConnectionLogsInAsTheOsUser) {
    COdbcConnection connection;
    ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    EXPECT_TRUE(connection.m_bConnected);
    EXPECT_EQ(connection.m_strConnect,
              u"DRIVER={SQL Server};Trusted_Connection=yes;SERVER=" + Server() + u";");
    std::vector<std::u16string> user;
    connection.QueryFirstColumn(u"select current_user", user);
    EXPECT_EQ(user, std::vector<std::u16string>{FromUtf8(PrivatePostgres::TrustedUser())});
}

TEST_F(OdbcConnectTest, LoginConnectionLogsInAsTheGivenUser) {
    // The login form tells a SQL Server driver to log in with UID and PWD.
    const std::u16string trustedNo = u";Trusted_Connection=no;";
    COdbcConnection connection;
    ASSERT_EQ(connection.ConnectWithLogin(Server(), LoginUser(), LoginPassword()), 0)
        << ToUtf8(connection.LastError());
    std::vector<std::u16string> user;
    connection.QueryFirstColumn(u"select current_user", user);
    EXPECT_EQ(user, std::vector<std::u16string>{LoginUser()});
    EXPECT_TRUE(connection.m_strConnect.ends_with(u";PWD=" + LoginPassword()));
    EXPECT_NE(connection.m_strConnect.find(trustedNo), std::u16string::npos);
}

TEST_F(OdbcConnectTest, WrongPasswordFailsWithOneLineDiagnostic) {
    COdbcConnection connection;
    const int rc = connection.ConnectWithLogin(Server(), LoginUser(), u"not-the-password");
    EXPECT_EQ(rc, 1);
    EXPECT_FALSE(connection.m_bConnected);
    ExpectOneLineDiagnostic(connection.LastError());
    EXPECT_NE(ToUtf8(connection.LastError()).find("password authentication failed"),
              std::string::npos)
        << ToUtf8(connection.LastError());
    EXPECT_NE(ToUtf8(connection.LastError()).find(",08001,"), std::string::npos)
        << ToUtf8(connection.LastError());
    EXPECT_EQ(connection.LastDiagnostic().m_strState, u"08001");
    ExpectNoConnectionHandle(connection);
}

TEST_F(OdbcConnectTest, EmptyPasswordIsRefused) {
    COdbcConnection connection;
    EXPECT_NE(connection.ConnectWithLogin(Server(), LoginUser(), u""), 0);
    EXPECT_TRUE(connection.m_strConnect.ends_with(u";PWD="));
    EXPECT_FALSE(connection.m_bConnected);
    EXPECT_FALSE(connection.LastError().empty());
}

TEST_F(OdbcConnectTest, UnreachableServerFails) {
    COdbcConnection connection;
    // The server listens on 127.0.0.1 only: this loopback address refuses at once.
    EXPECT_EQ(connection.ConnectTrusted(u"127.0.0.2"), 1);
    EXPECT_FALSE(connection.m_bConnected);
    ExpectOneLineDiagnostic(connection.LastError());
}

TEST_F(OdbcConnectTest, SecondConnectClosesTheFirst) {
    COdbcConnection connection;
    ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    const std::u16string first = BackendPid(connection);
    ASSERT_FALSE(first.empty());
    ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    const std::u16string second = BackendPid(connection);
    EXPECT_FALSE(second.empty());
    EXPECT_NE(first, second);
    EXPECT_TRUE(SessionEnds(first));
    EXPECT_TRUE(connection.m_bConnected);
}

TEST_F(OdbcConnectTest, FailedConnectAfterSuccessLeavesNoOpenConnection) {
    COdbcConnection connection;
    ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    const std::u16string first = BackendPid(connection);
    ASSERT_FALSE(first.empty());
    EXPECT_EQ(connection.ConnectWithLogin(Server(), LoginUser(), u"wrong"), 1);
    EXPECT_FALSE(connection.m_bConnected);
    EXPECT_TRUE(SessionEnds(first));
    // With nothing open, a statement fails instead of reaching the old session.
    ExpectNoConnectionHandle(connection);
}

TEST_F(OdbcConnectTest, DisconnectEndsTheSession) {
    COdbcConnection connection;
    ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    const std::u16string pid = BackendPid(connection);
    connection.Disconnect();
    EXPECT_FALSE(connection.m_bConnected);
    ExpectNoConnectionHandle(connection);
    EXPECT_TRUE(SessionEnds(pid));
}

TEST_F(OdbcConnectTest, DestructorEndsTheSession) {
    std::u16string pid;
    {
        COdbcConnection connection;
        ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
        pid = BackendPid(connection);
    }
    EXPECT_TRUE(SessionEnds(pid));
}

// Values holding ';', '}' or '=' are braced, so such a password logs in instead of
// breaking the string or adding attributes of its own.
TEST_F(OdbcConnectTest, PasswordWithSpecialCharactersLogsIn) {
    const std::u16string role = Unique("h2_special");
    const std::u16string password = u"a;b}c{d=e;DATABASE=postgres";
    CreateLogin(role, password);
    COdbcConnection connection;
    ASSERT_EQ(connection.ConnectWithLogin(Server(), role, password), 0)
        << ToUtf8(connection.LastError()) << " / " << ToUtf8(connection.m_strConnect);
    std::vector<std::u16string> where;
    connection.QueryFirstColumn(u"select current_user || '@' || current_database()", where);
    EXPECT_EQ(where, std::vector<std::u16string>{role + u"@" + role});
}

TEST_F(OdbcConnectTest, LongPasswordIsPassedWhole) {
    const std::u16string role = Unique("h2_long");
    const std::u16string password(700, u'k');
    CreateLogin(role, password);
    COdbcConnection connection;
    EXPECT_EQ(connection.ConnectWithLogin(Server(), role, password), 0)
        << ToUtf8(connection.LastError());
    EXPECT_GT(connection.m_strConnect.size(), 700u);
    EXPECT_EQ(connection.ConnectWithLogin(Server(), role, password.substr(0, 699)), 1);
}

// A driver name the driver manager doesn't know is said so in plain words, with where to
// register it and how to name another; the driver manager's own text follows.
TEST_F(OdbcConnectTest, DriverNameComesFromTheEnvironmentAndAMissingOneIsNamed) {
    ASSERT_EQ(unsetenv("ODBCRUN_DRIVER"), 0);
    EXPECT_EQ(COdbcConnection::DriverName(), u"SQL Server");
    ASSERT_EQ(setenv("ODBCRUN_DRIVER", "No Such Driver", 1), 0);
    EXPECT_EQ(COdbcConnection::DriverName(), u"No Such Driver");
    COdbcConnection connection;
    EXPECT_EQ(connection.ConnectTrusted(Server()), 1);
    EXPECT_EQ(connection.ConnectWithLogin(Server(), LoginUser(), LoginPassword()), 1);
    unsetenv("ODBCRUN_DRIVER");
    EXPECT_TRUE(connection.m_strConnect.starts_with(u"DRIVER={No Such Driver};"));
    EXPECT_FALSE(connection.m_bConnected);
    ExpectOneLineDiagnostic(connection.LastError());
    EXPECT_TRUE(connection.LastError().starts_with(MissingDriverText(u"No Such Driver") + u" "))
        << ToUtf8(connection.LastError());
    EXPECT_NE(connection.LastError().find(u"[unixODBC]"), std::u16string::npos);

    // Letter case aside, a registered driver is found and tried.
    ASSERT_EQ(setenv("ODBCRUN_DRIVER", "sql server", 1), 0);
    EXPECT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    unsetenv("ODBCRUN_DRIVER");
}

// FreeTDS is a driver for a real SQL Server, registered here under the name "FreeTDS".
// Both connection strings reach the network through it (the string is taken, the server
// is looked for), and a port where nothing listens gives the driver's network error,
// first record and all. Its trace shows the login form is no integrated login.
TEST_F(OdbcConnectTest, ARealSqlServerDriverTakesBothFormsAndReportsTheNetwork) {
    const int port = UnusedPort();
    ASSERT_NE(port, 0);
    const std::u16string server = u"127.0.0.1," + FromUtf8(std::to_string(port));
    ScratchFolder trace;
    const std::string dump = trace.File("freetds.log");
    ASSERT_EQ(setenv("ODBCRUN_DRIVER", "FreeTDS", 1), 0);
    ASSERT_EQ(setenv("TDSDUMP", dump.c_str(), 1), 0);
    COdbcConnection connection;
    const int trusted = connection.ConnectTrusted(server);
    const std::u16string trustedError = connection.LastError();
    const int login = connection.ConnectWithLogin(server, u"sa", u"secret");
    const std::u16string loginError = connection.LastError();
    unsetenv("TDSDUMP");
    unsetenv("ODBCRUN_DRIVER");

    for (const std::u16string& error : {trustedError, loginError}) {
        ExpectOneLineDiagnostic(error);
        EXPECT_TRUE(error.starts_with(u"[FreeTDS]")) << ToUtf8(error);
        EXPECT_NE(error.find(u"Adaptive Server is unavailable or does not exist,08S01,"),
                  std::u16string::npos)
            << ToUtf8(error);
    }
    EXPECT_EQ(trusted, 1);
    EXPECT_EQ(login, 1);
    EXPECT_FALSE(connection.m_bConnected);
    const std::string log = ScratchFolder::ReadFile(dump);
    EXPECT_NE(
        log.find("Trusted_Connection=no;SERVER=127.0.0.1," + std::to_string(port) + ";UID=sa;"),
        std::string::npos);
    EXPECT_NE(log.find("trusted no -> 0"), std::string::npos) << log.substr(0, 2000);
    EXPECT_EQ(log.find("trusted yes -> 1", log.find("Trusted_Connection=no")), std::string::npos);
}

} // namespace
