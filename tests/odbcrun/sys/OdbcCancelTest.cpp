#include "tests/support/PgTest.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <thread>

namespace {

using namespace std::chrono_literals;
using Rows = std::vector<std::u16string>;

class OdbcCancelTest : public PgTest {
protected:
    void SetUp() override {
        PgTest::SetUp();
        ASSERT_EQ(m_connection.ConnectTrusted(Server()), 0) << ToUtf8(m_connection.LastError());
        Rows pid;
        ASSERT_EQ(m_connection.QueryFirstColumn(u"select pg_backend_pid()", pid), 0);
        ASSERT_EQ(pid.size(), 1u);
        m_strPid = pid[0];
    }

    // On a thread of its own: once the connection's session is sleeping in a statement
    // (up to a deadline), cancels it; the result goes to m_nCancel, -1 when it never slept.
    std::thread CancelOnceAsleep() {
        m_nCancel = -1;
        return std::thread([this] {
            const auto deadline = std::chrono::steady_clock::now() + 20s;
            while (std::chrono::steady_clock::now() < deadline) {
                if (!Observe(u"select 1 from pg_stat_activity where pid = " + m_strPid +
                             u" and state = 'active' and query like '%pg_sleep(60)%'")
                         .empty()) {
                    m_nCancel = m_connection.Cancel();
                    return;
                }
                std::this_thread::sleep_for(10ms);
            }
        });
    }

    COdbcConnection m_connection;
    std::u16string m_strPid;
    std::atomic<int> m_nCancel{-1};
};

// A statement in progress is cancelled at once, whichever operation runs it; the
// connection goes on.
TEST_F(OdbcCancelTest, AStatementInProgressIsCancelledFromAnotherThread) {
    Rows rows{u"stale"};
    struct Case {
        const char* name;
        std::function<int()> run;
    };
    const Case cases[] = {
        {"Execute", [&] { return m_connection.Execute(u"select pg_sleep(60)"); }},
        {"QueryFirstColumn",
         [&] { return m_connection.QueryFirstColumn(u"select 'late' from pg_sleep(60)", rows); }},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        std::thread canceller = CancelOnceAsleep();
        const int result = c.run();
        canceller.join();
        EXPECT_EQ(m_nCancel.load(), 0) << c.name;
        EXPECT_NE(result, 0) << c.name;
        EXPECT_LT(std::chrono::steady_clock::now() - start, 30s) << c.name;
        EXPECT_FALSE(m_connection.LostConnection()) << c.name;
        EXPECT_EQ(m_connection.Execute(u"select 1"), 0) << ToUtf8(m_connection.LastError());
    }
    EXPECT_TRUE(rows.empty());
}

TEST_F(OdbcCancelTest, TheCancelledStatementSaysSo) {
    std::thread canceller = CancelOnceAsleep();
    EXPECT_NE(m_connection.Execute(u"select pg_sleep(60)"), 0);
    canceller.join();
    EXPECT_EQ(m_connection.LastDiagnostic().m_strState, u"57014")
        << ToUtf8(m_connection.LastError());
}

TEST_F(OdbcCancelTest, NothingToCancelIsNoFailure) {
    EXPECT_EQ(m_connection.Cancel(), 0);
    EXPECT_EQ(m_connection.Execute(u"select 1"), 0) << ToUtf8(m_connection.LastError());
    COdbcConnection unconnected;
    EXPECT_EQ(unconnected.Cancel(), 0);
}

// Cancels keep coming while statements are made and dropped one after another: a cancel
// reaches a statement while it lives or not at all. Each statement either runs or fails
// as cancelled, and the connection stays usable.
TEST_F(OdbcCancelTest, CancelsWhileStatementsComeAndGo) {
    std::atomic<bool> done{false};
    std::thread canceller([&] {
        while (!done.load()) {
            m_connection.Cancel();
            // Each cancel that meets a statement costs the server a process.
            std::this_thread::sleep_for(1ms);
        }
    });
    for (int i = 0; i < 100; ++i) {
        if (m_connection.Execute(u"select 1") != 0) {
            EXPECT_EQ(m_connection.LastDiagnostic().m_strState, u"57014")
                << ToUtf8(m_connection.LastError());
        }
        Rows rows;
        m_connection.QueryFirstColumn(u"select 1", rows);
        EXPECT_TRUE(rows.empty() || rows == Rows{u"1"}) << rows.size();
    }
    done = true;
    canceller.join();
    EXPECT_FALSE(m_connection.LostConnection());
    // The last cancel may still reach the next statement; the one after that runs.
    if (m_connection.Execute(u"select 1") != 0) {
        EXPECT_EQ(m_connection.LastDiagnostic().m_strState, u"57014");
    }
    EXPECT_EQ(m_connection.Execute(u"select 1"), 0) << ToUtf8(m_connection.LastError());
}

} // namespace
