#include "tests/support/PgTest.h"

#include "odbcrun/core/server/ConnectionString.h"
#include "odbcrun/sys/ConnectAttempt.h"
#include "tests/support/SilentListener.h"

#include <atomic>
#include <chrono>
#include <memory>
#include <thread>

using namespace odbcrun;

namespace {

using namespace std::chrono_literals;
using Clock = std::chrono::steady_clock;

// A connect to a server that accepts and never answers ends by the login timeout, or at
// once when given up; the connection object is as good as new afterwards.
class OdbcLoginTimeoutTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        ASSERT_NE(m_listener.Port(), 0);
    }

    SilentListener m_listener;
};

TEST_F(OdbcLoginTimeoutTest, ASilentServerFailsAfterTheLoginTimeoutNamingTheServer) {
    struct Case {
        const char* name;
        bool login;
    };
    for (const Case& c : {Case{"trusted", false}, Case{"login", true}}) {
        SCOPED_TRACE(c.name);
        COdbcConnection connection;
        connection.m_nLoginTimeout = 2;
        int rc = 0;
        const auto started = Clock::now();
        {
            const PortOverride port(m_listener.Port());
            rc = c.login ? connection.ConnectWithLogin(u"127.0.0.1", u"someone", u"secret")
                         : connection.ConnectTrusted(u"127.0.0.1");
        }
        const auto took = Clock::now() - started;
        EXPECT_NE(rc, 0);
        EXPECT_FALSE(connection.m_bConnected);
        EXPECT_EQ(connection.LastError(), LoginTimeoutText(u"127.0.0.1", 2));
        EXPECT_EQ(connection.LastDiagnostic().m_strState, u"HYT00");
        // Not before its time, and not much after it (the driver's grace and a loaded
        // machine aside).
        EXPECT_GE(took, 2s);
        EXPECT_LT(took, 20s);
        // The object connects to a server that answers as if nothing had happened.
        ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
        EXPECT_EQ(connection.Execute(u"select 1"), 0) << ToUtf8(connection.LastError());
    }
}

// The connect is given up at once, whether the connection object stays or goes while the
// attempt is still inside the driver; the attempt ends once the server goes, and what it
// used (handle, environment, driver) is there until it has.
TEST_F(OdbcLoginTimeoutTest, AbandonEndsAConnectWithoutLimitAtOnce) {
    for (const bool keep : {true, false}) {
        SCOPED_TRACE(keep ? "the connection stays" : "the connection goes");
        SilentListener listener;
        ASSERT_NE(listener.Port(), 0);
        auto connection = std::make_unique<COdbcConnection>();
        connection->m_nLoginTimeout = 0;
        const PortOverride port(listener.Port());
        std::atomic<bool> ended{false};
        int rc = 0;
        std::thread connecting([&] {
            rc = connection->ConnectTrusted(u"127.0.0.1");
            ended = true;
        });
        // The attempt may not have begun when the first call comes: ask until it has ended.
        const auto deadline = Clock::now() + 30s;
        while (!ended && Clock::now() < deadline) {
            connection->AbandonConnect();
            std::this_thread::sleep_for(20ms);
        }
        connecting.join();
        ASSERT_TRUE(ended);
        EXPECT_NE(rc, 0);
        EXPECT_FALSE(connection->m_bConnected);
        EXPECT_EQ(connection->LastError(), COdbcConnection::kConnectAbandoned);
        if (!keep)
            connection.reset();
        listener.Close();
        EXPECT_TRUE(ConnectAttempt::AllEnded(Clock::now() + 30s));
    }
}

TEST_F(OdbcLoginTimeoutTest, AbandonWithNoConnectGoingOnChangesNothing) {
    COdbcConnection connection;
    connection.AbandonConnect();
    ASSERT_EQ(connection.ConnectTrusted(Server()), 0) << ToUtf8(connection.LastError());
    connection.AbandonConnect();
    EXPECT_TRUE(connection.m_bConnected);
    EXPECT_EQ(connection.Execute(u"select 1"), 0) << ToUtf8(connection.LastError());
}

} // namespace
