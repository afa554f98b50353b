/*
 * Tests InterruptStop, which takes over SIGINT, SIGTERM and, when bHangUp is set, SIGHUP while it
 * lives, and gives the earlier handling back when it goes. Signals are sent with raise, which
 * returns only after the handler has run, and the effects are read from counters that the actions
 * bump. The fixture installs a counting handler of its own first, so g_nBefore shows each signal
 * that reached the earlier handling. Exit statuses are 128 plus the signal's number.
 */
#include "common/sys/InterruptStop.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <csignal>
#include <cstdio>
#include <string>
#include <thread>
#include <unistd.h>

namespace {

// Shared between signal handlers and the test, hence atomic; SetUp zeroes them before each test.
std::atomic<int> g_nStopRequests{0};
std::atomic<int> g_nStopsAtOnce{0};
std::atomic<int> g_nBefore{0};

// Fits the requestStop and stopAtOnce actions: a function together with the counter handed back to
// it as void*.
void CountInto(void* counter) {
    ++*static_cast<std::atomic<int>*>(counter);
}

// Given C linkage for use as a sa_handler; it counts the signals that reached the handling in
// place before InterruptStop.
extern "C" void CountBefore(int) {
    ++g_nBefore;
}

// A handler of the test's own in place of SIGINT's and SIGTERM's, restored afterwards: the
// one InterruptStop must give back.
class InterruptStopTest : public ::testing::Test {
protected:
    // Saves the three handlers in place so TearDown restores them whatever a test leaves behind;
    // SIGHUP is included because tests change it themselves.
    void SetUp() override {
        g_nStopRequests = 0;
        g_nStopsAtOnce = 0;
        g_nBefore = 0;
        struct sigaction action {};
        action.sa_handler = CountBefore;
        sigemptyset(&action.sa_mask);
        sigaction(SIGINT, &action, &m_savedInt);
        sigaction(SIGTERM, &action, &m_savedTerm);
        sigaction(SIGHUP, &action, &m_savedHup);
    }
    void TearDown() override {
        sigaction(SIGINT, &m_savedInt, nullptr);
        sigaction(SIGTERM, &m_savedTerm, nullptr);
        sigaction(SIGHUP, &m_savedHup, nullptr);
    }

    // An empty cancel means none, which changes what later Ctrl-C do, as the first test shows.
    static common::InterruptActions Counting(std::function<void()> cancel = {}) {
        common::InterruptActions actions;
        actions.requestStop = {CountInto, &g_nStopRequests};
        actions.stopAtOnce = {CountInto, &g_nStopsAtOnce};
        actions.cancel = std::move(cancel);
        return actions;
    }

    static bool SigintIsDefault() {
        struct sigaction current {};
        sigaction(SIGINT, nullptr, &current);
        return current.sa_handler == SIG_DFL;
    }

    struct sigaction m_savedInt {};
    struct sigaction m_savedTerm {};
    struct sigaction m_savedHup {};
};

// Standard error goes to a file of its own while it lives, and what was written is read back.
class CapturedStderr {
public:
    // Keeps a duplicate of the original descriptor for Restore; dup2 makes writes to descriptor 2
    // land in the temporary file.
    CapturedStderr() : m_file(std::tmpfile()), m_saved(dup(STDERR_FILENO)) {
        dup2(fileno(m_file), STDERR_FILENO);
    }
    ~CapturedStderr() {
        Restore();
        std::fclose(m_file);
    }
    // Restores stderr first, so the file stops growing and later failure output reaches the real
    // stderr, then reads the file from its start.
    std::string Text() {
        Restore();
        std::string text;
        std::rewind(m_file);
        for (int c; (c = std::fgetc(m_file)) != EOF;)
            text += static_cast<char>(c);
        return text;
    }

private:
    void Restore() {
        // m_saved is -1 once restored, so Text and the destructor may both call this.
        if (m_saved != -1) {
            dup2(m_saved, STDERR_FILENO);
            close(m_saved);
            m_saved = -1;
        }
    }
    std::FILE* m_file;
    int m_saved;
};

// Waits for the watcher thread, up to a deadline.
bool Within(std::chrono::seconds limit, const std::atomic<int>& counter, int value) {
    // Spins with yield instead of sleeping, because the awaited work runs on another thread;
    // returns false once limit passes without counter reaching value.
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
    // 130 is 128 plus SIGINT's number 2, and it is set from the first Ctrl-C.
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
    // The cancel runs off the handler's thread, so it is waited for rather than checked at once.
    EXPECT_TRUE(Within(std::chrono::seconds(10), cancels, 1));
}

// SIGHUP, a closed terminal, stops at once like SIGTERM when asked for; left as it was when
// not, and when it was ignored (nohup), so the process keeps running.
TEST_F(InterruptStopTest, SighupStopsAtOnceWhenAskedForUnlessIgnored) {
    struct sigaction saved {};
    struct sigaction counting {};
    counting.sa_handler = CountBefore;
    sigemptyset(&counting.sa_mask);
    // Installed before each InterruptStop, so this is the earlier handling that must receive
    // SIGHUP when bHangUp is not set, and get it back afterwards.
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
        // With a cancel given, the first Ctrl-C only requests a stop; the cancel waits for the
        // second one.
        EXPECT_EQ(cancels, 0);
        EXPECT_FALSE(SigintIsDefault());
        raise(SIGINT);
        ASSERT_TRUE(Within(std::chrono::seconds(10), cancels, 1));
        EXPECT_NE(cancelThread, std::this_thread::get_id());
        // Should even the cancel hang, the next Ctrl-C ends the process the usual way.
        EXPECT_TRUE(SigintIsDefault());
        // SIGTERM is still handled by InterruptStop though SIGINT is back to its default, and
        // ExitStatus then gives 143.
        raise(SIGTERM);
        EXPECT_EQ(stop.ExitStatus(), 143);
    }
    // Still one after the object is gone: the cancel ran once despite two Ctrl-C and a SIGTERM.
    EXPECT_EQ(cancels, 1);
}

TEST_F(InterruptStopTest, PreviousHandlingComesBackAndAFreshOneStartsCounting) {
    {
        const common::InterruptStop stop(Counting());
        raise(SIGTERM);
    }
    // Both reach the fixture's handler, so g_nBefore is 2 while g_nStopRequests stays at the 1
    // from the first object.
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

TEST_F(InterruptStopTest, EverySignalIsAnsweredAtOnceOnStandardError) {
    common::InterruptActions actions = Counting();
    actions.program = "prog";
    actions.firstNotice = "stopping after this step; press Ctrl-C again to stop now";
    actions.atOnceNotice = "stopping now";
    {
        CapturedStderr err;
        const common::InterruptStop stop(actions);
        raise(SIGINT);
        raise(SIGINT);
        // The third Ctrl-C writes nothing more: only the first notice and the at-once notice
        // appear, each as program, the signal's name, then the notice.
        raise(SIGINT);
        EXPECT_EQ(err.Text(), "prog: Ctrl-C: stopping after this step; press Ctrl-C again to "
                              "stop now\nprog: Ctrl-C: stopping now\n");
    }
    {
        CapturedStderr err;
        const common::InterruptStop stop(actions);
        raise(SIGTERM);
        EXPECT_EQ(err.Text(), "prog: SIGTERM: stopping now\n");
        EXPECT_STREQ(stop.SignalName(), "SIGTERM");
    }
    // Without notices, nothing is written.
    CapturedStderr err;
    const common::InterruptStop stop(Counting());
    raise(SIGINT);
    EXPECT_EQ(err.Text(), "");
}

TEST_F(InterruptStopTest, HangUpStopsAtOnceOnlyWhereAskedFor) {
    {
        common::InterruptActions actions = Counting();
        actions.bHangUp = true;
        const common::InterruptStop stop(actions);
        raise(SIGHUP);
        EXPECT_TRUE(stop.StoppedAtOnce());
        EXPECT_EQ(g_nStopsAtOnce, 1);
        EXPECT_EQ(stop.ExitStatus(), 129);
        EXPECT_STREQ(stop.SignalName(), "SIGHUP");
    }
    EXPECT_EQ(g_nBefore, 0);
    // Given back when it goes, and left alone where not asked for.
    raise(SIGHUP);
    EXPECT_EQ(g_nBefore, 1);
    const common::InterruptStop stop(Counting());
    raise(SIGHUP);
    EXPECT_FALSE(stop.Interrupted());
    EXPECT_EQ(g_nBefore, 2);
}
