/*
 * Checks how the wizard host locks Back and Next while a run is in progress. ID_RUN_STARTED sent
 * from a page disables both buttons, and ID_RUN_FINISHED enables them again; neither command
 * changes whether a button is shown. HandleNavigationLock refuses any other command value. A
 * command sent from a worker thread is handled on the UI thread before the sending call returns.
 */
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/wizard/TestWizard.h"

#include <QThread>
#include <atomic>
#include <gtest/gtest.h>
#include <thread>

namespace {

// isVisibleTo(&host) asks whether the control would show once the host shows, so the answer
// doesn't depend on whether show() was called.
bool Enabled(TemplateDialog& host, int id) {
    return host.GetDlgItem(id)->isEnabled();
}
bool Visible(TemplateDialog& host, int id) {
    return host.GetDlgItem(id)->isVisibleTo(&host);
}

TEST(NavigationLockTest, RunStartedDisablesBackAndNextEvenHiddenAndFinishedEnablesThem) {
    TestHost host(2);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    // Back is hidden on the first page, so this case proves that locking disables even a hidden
    // button.
    ASSERT_FALSE(Visible(host, IDC_WIZ_BACK));

    host.Page(0).SendCommandToHost(ID_RUN_STARTED);
    EXPECT_FALSE(Enabled(host, IDC_WIZ_NEXT));
    EXPECT_FALSE(Enabled(host, IDC_WIZ_BACK));
    EXPECT_TRUE(Enabled(host, IDC_WIZ_FINISH));
    EXPECT_TRUE(Enabled(host, IDCANCEL));
    EXPECT_FALSE(Visible(host, IDC_WIZ_BACK));
    EXPECT_TRUE(Visible(host, IDC_WIZ_NEXT));

    host.Page(0).SendCommandToHost(ID_RUN_FINISHED);
    EXPECT_TRUE(Enabled(host, IDC_WIZ_NEXT));
    EXPECT_TRUE(Enabled(host, IDC_WIZ_BACK));
    EXPECT_FALSE(Visible(host, IDC_WIZ_BACK));
}

TEST(NavigationLockTest, OtherCommandsLeaveTheButtonsAlone) {
    TestHost host(2);
    ASSERT_TRUE(host.CreateFromTemplate());
    EXPECT_FALSE(HandleNavigationLock(host, 997));
    // The high 16 bits are set here, so the value is not ID_RUN_STARTED and must be refused.
    EXPECT_FALSE(HandleNavigationLock(host, ID_RUN_STARTED | (1u << 16)));
    EXPECT_TRUE(Enabled(host, IDC_WIZ_NEXT));
    EXPECT_TRUE(Enabled(host, IDC_WIZ_BACK));
}

TEST(NavigationLockTest, AWorkerThreadsCommandIsHandledOnTheUiThreadWhileItWaits) {
    TestHost host(2);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    std::atomic<bool> sent{false};
    std::atomic<bool> disabledWhenReturned{false};

    std::thread worker([&] {
        host.Page(0).SendCommandToHost(ID_RUN_STARTED);
        // The command was handled before the call returned.
        disabledWhenReturned = !host.GetDlgItem(IDC_WIZ_NEXT)->isEnabled();
        sent = true;
    });
    // The worker's call returns only after the UI thread has handled the command, so this thread
    // keeps events flowing in WaitUntil; joining first would leave no thread to handle it.
    const bool returned = WaitUntil([&] { return sent.load(); });
    worker.join();
    ASSERT_TRUE(returned);
    EXPECT_TRUE(disabledWhenReturned);
    // m_pCommandThread records the thread that handled the command, which must be this UI thread
    // and not the worker.
    EXPECT_EQ(host.m_pCommandThread, QThread::currentThread());
    EXPECT_FALSE(host.GetDlgItem(IDC_WIZ_BACK)->isEnabled());
}

} // namespace
