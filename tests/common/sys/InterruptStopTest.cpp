#include "common/sys/InterruptStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <thread>

namespace {

std::atomic<int> g_nStopRequests{0};
std::atomic<int> g_nStopsAtOnce{0};
std::atomic<int> g_nBefore{0};

void CountInto(void* counter) {
    ++*static_cast<std::atomic<int>*>(counter);
}

extern "C" void CountBefore(int) {
    ++g_nBefore;
}

// A handler of the test's own in place of SIGINT's and SIGTERM's, restored afterwards: the
// one InterruptStop must give back.
class InterruptStopTest : public ::testing::Test {
protected:
    void SetUp() override {
        g_nStopRequests = 0;
        g_nStopsAtOnce = 0;
        g_nBefore = 0;
        struct sigaction action {};
        action.sa_handler = CountBefore;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_savedInt);
        sigaction(SIGTERM, &action, &m_savedTerm);
    }
    void TearDown() override {
        sigaction(SIGINT, &m_savedInt, nullptr);
        sigaction(SIGTERM, &m_savedTerm, nullptr);
    }

    static common::InterruptActions Counting(std::function<void()> cancel = {}) {
        return {
            {CountInto, &g_nStopRequests}, {CountInto, &g_nStopsAtOnce}, std::move(cancel), false};
    }

    static bool SigintIsDefault() {
        struct sigaction current {};
        sigaction(SIGINT, nullptr, &current);
        return current.sa_handler == SIG_DFL;
    }

    struct sigaction m_savedInt {};
    struct sigaction m_savedTerm {};
};

// Waits for the watcher thread, up to a deadline.
bool Within(std::chrono::seconds limit, const std::atomic<int>& counter, int value) {
    const auto deadline = std::chrono::steady_clock::now() + limit;
    while (counter.load() != value) {
        if (std::chrono::steady_clock::now() > deadline)
            return false;
        std::this_thread::yield();
    }
    return true;
}

} // namespace

TEST_F(InterruptStopTest, FirstCtrlCRequestsAStopSecondStopsAtOnce) {
    const common::InterruptStop stop(Counting());
    EXPECT_FALSE(stop.Interrupted());

    raise(SIGINT);
    EXPECT_TRUE(stop.Interrupted());
    EXPECT_FALSE(stop.StoppedAtOnce());
    EXPECT_EQ(g_nStopRequests, 1);
    EXPECT_EQ(g_nStopsAtOnce, 0);
    EXPECT_EQ(stop.ExitStatus(), 130);

    raise(SIGINT);
    EXPECT_TRUE(stop.StoppedAtOnce());
    EXPECT_EQ(g_nStopsAtOnce, 1);
    // Without a cancel to wait on, more Ctrl-C stop at once again rather than end the process.
    EXPECT_FALSE(SigintIsDefault());
    raise(SIGINT);
    EXPECT_EQ(g_nStopsAtOnce, 2);
    EXPECT_EQ(stop.ExitStatus(), 130);
    EXPECT_EQ(g_nBefore, 0);
}

TEST_F(InterruptStopTest, SigtermStopsAtOnceWithItsOwnStatus) {
    std::atomic<int> cancels{0};
    const common::InterruptStop stop(Counting([&] { ++cancels; }));
    raise(SIGTERM);
    EXPECT_TRUE(stop.StoppedAtOnce());
    EXPECT_EQ(g_nStopRequests, 1);
    EXPECT_EQ(g_nStopsAtOnce, 1);
    EXPECT_EQ(stop.ExitStatus(), 143);
    EXPECT_TRUE(Within(std::chrono::seconds(10), cancels, 1));
}

// SIGHUP, a closed terminal, stops at once like SIGTERM when asked for; left as it was when
// not, and when it was ignored (nohup), so the process keeps running.
TEST_F(InterruptStopTest, SighupStopsAtOnceWhenAskedForUnlessIgnored) {
    struct sigaction saved {};
    struct sigaction counting {};
    counting.sa_handler = CountBefore;
    sigemptyset(&counting.sa_mask);
    sigaction(SIGHUP, &counting, &saved);
    {
        const common::InterruptStop stop(Counting());
        raise(SIGHUP);
        EXPECT_FALSE(stop.Interrupted());
        EXPECT_EQ(g_nBefore, 1);
    }
    {
        common::InterruptActions actions = Counting();
        actions.bHangUp = true;
        const common::InterruptStop stop(std::move(actions));
        raise(SIGHUP);
        EXPECT_TRUE(stop.StoppedAtOnce());
        EXPECT_EQ(g_nStopRequests, 1);
        EXPECT_EQ(g_nStopsAtOnce, 1);
        EXPECT_EQ(stop.ExitStatus(), 129);
        EXPECT_EQ(g_nBefore, 1);
    }
    raise(SIGHUP);
    EXPECT_EQ(g_nBefore, 2);

    struct sigaction ignore {};
    ignore.sa_handler = SIG_IGN;
    sigemptyset(&ignore.sa_mask);
    sigaction(SIGHUP, &ignore, nullptr);
    {
        common::InterruptActions actions = Counting();
        actions.bHangUp = true;
        const common::InterruptStop stop(std::move(actions));
        raise(SIGHUP);
        EXPECT_FALSE(stop.Interrupted());
    }
    sigaction(SIGHUP, &saved, nullptr);
}

TEST_F(InterruptStopTest, CancelRunsOnceOffTheHandlerThenCtrlCEndsTheProcess) {
    std::atomic<int> cancels{0};
    std::thread::id cancelThread;
    {
        const common::InterruptStop stop(Counting([&] {
            cancelThread = std::this_thread::get_id();
            ++cancels;
        }));
        raise(SIGINT);
        EXPECT_EQ(cancels, 0);
        EXPECT_FALSE(SigintIsDefault());
        raise(SIGINT);
        ASSERT_TRUE(Within(std::chrono::seconds(10), cancels, 1));
        EXPECT_NE(cancelThread, std::this_thread::get_id());
        // Should even the cancel hang, the next Ctrl-C ends the process the usual way.
        EXPECT_TRUE(SigintIsDefault());
        raise(SIGTERM);
        EXPECT_EQ(stop.ExitStatus(), 143);
    }
    EXPECT_EQ(cancels, 1);
}

TEST_F(InterruptStopTest, PreviousHandlingComesBackAndAFreshOneStartsCounting) {
    {
        const common::InterruptStop stop(Counting());
        raise(SIGTERM);
    }
    raise(SIGINT);
    raise(SIGTERM);
    EXPECT_EQ(g_nBefore, 2);
    EXPECT_EQ(g_nStopRequests, 1);

    const common::InterruptStop again(Counting());
    EXPECT_FALSE(again.Interrupted());
    EXPECT_FALSE(again.StoppedAtOnce());
    raise(SIGINT);
    EXPECT_EQ(again.ExitStatus(), 130);
    EXPECT_FALSE(again.StoppedAtOnce());
}
