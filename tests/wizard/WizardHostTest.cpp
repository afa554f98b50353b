/*
 * Drives the wizard host through its buttons, keys and close box, and checks which page is visible
 * and which buttons are shown or default. It also checks the order of the page hooks: the page is
 * asked and left while still shown, and the new page is entered later through a posted call.
 * Refusals, re-entrant clicks, a busy run on a worker thread, Enter and Escape, and every way of
 * cancelling are covered. Most tests use Start and Next, which wait until IsIdle reports that no
 * posted enter is pending.
 */
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/support/gui/ScriptedMessages.h"
#include "tests/wizard/TestWizard.h"
#include "wizard/UiThreadCall.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QThread>
#include <gtest/gtest.h>

using namespace wizard;

namespace {

struct ButtonsShown {
    bool back, next, finish;
    bool operator==(const ButtonsShown&) const = default;
};

// Uses visibility relative to the host, so the answer doesn't depend on whether the host window is
// on screen.
ButtonsShown Shown(TemplateDialog& host) {
    return {host.GetDlgItem(IDC_WIZ_BACK)->isVisibleTo(&host),
            host.GetDlgItem(IDC_WIZ_NEXT)->isVisibleTo(&host),
            host.GetDlgItem(IDC_WIZ_FINISH)->isVisibleTo(&host)};
}

void Click(TemplateDialog& dialog, int id) {
    dialog.GetDlgItemAs<QAbstractButton>(id)->click();
}

void PressKey(QWidget* widget, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &press);
    QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
    QApplication::sendEvent(widget, &release);
}

// Returns -1 when no page is visible, and records a failure when more than one is.
int VisiblePage(TestHost& host) {
    int visible = -1;
    for (int i = 0; i < host.PageCount(); ++i) {
        if (host.m_pPages[i]->isVisibleTo(&host)) {
            EXPECT_EQ(visible, -1) << "two pages visible";
            visible = i;
        }
    }
    return visible;
}

// A shown wizard whose first page has been entered.
void Start(TestHost& host) {
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    // Showing the host lets the posted OnEnter of the first page run; IsIdle turns true only once
    // it has run.
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));
}

// Clicks Next and lets the new page's posted OnEnter run.
void Next(TestHost& host) {
    Click(host, IDC_WIZ_NEXT);
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));
}

struct ButtonCase {
    int pages;
    int nextClicks;
    ButtonsShown expected;
};

class WizardButtonsTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(WizardButtonsTest, ShowsTheButtonsOfThePageAndMakesNextOrFinishTheDefault) {
    const ButtonCase& c = GetParam();
    TestHost host(c.pages);
    Start(host);
    for (int i = 0; i < c.nextClicks; ++i)
        Next(host);

    EXPECT_EQ(host.m_nCurPage, c.nextClicks);
    EXPECT_EQ(VisiblePage(host), c.nextClicks);
    EXPECT_EQ(Shown(host), c.expected);
    // Showing and hiding never disables.
    for (const int id : {IDC_WIZ_BACK, IDC_WIZ_NEXT, IDC_WIZ_FINISH})
        EXPECT_TRUE(host.GetDlgItem(id)->isEnabled()) << id;
    // On the last page Finish takes over as the default button from Next.
    const bool last = c.nextClicks + 1 == c.pages;
    EXPECT_EQ(host.GetDlgItemAs<QPushButton>(IDC_WIZ_NEXT)->isDefault(), !last);
    EXPECT_EQ(host.GetDlgItemAs<QPushButton>(IDC_WIZ_FINISH)->isDefault(), last);
}

// One page shows only Finish. Of three pages, the first shows Next, the middle shows Back and
// Next, and the last shows Back and Finish.
INSTANTIATE_TEST_SUITE_P(Pages, WizardButtonsTest,
                         ::testing::Values(ButtonCase{1, 0, {false, false, true}},
                                           ButtonCase{3, 0, {false, true, false}},
                                           ButtonCase{3, 1, {true, true, false}},
                                           ButtonCase{3, 2, {true, false, true}}));

TEST(WizardHostTest, CreatesEveryPageAtTheFrameShowsOnlyTheFirstAndEntersIt) {
    TestHost host(3);
    ASSERT_TRUE(host.CreateFromTemplate());
    const QPoint frame = host.GetDlgItem(IDC_WIZ_FRAME)->geometry().topLeft();
    ASSERT_EQ(host.PageCount(), 3);
    for (auto& page : host.m_pPages) {
        EXPECT_EQ(page->pos(), frame);
        EXPECT_EQ(page->parentWidget(), &host);
        EXPECT_FALSE(page->isWindow());
    }
    // Entering is posted: nothing runs before the window is shown.
    EXPECT_EQ(host.Page(0).m_nEntered, 0);
    // Not idle yet, because the first page's enter is queued.
    EXPECT_FALSE(host.IsIdle());
    host.show();
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));
    EXPECT_EQ(VisiblePage(host), 0);
    EXPECT_EQ(host.Page(0).m_nEntered, 1);
    EXPECT_TRUE(host.Page(0).m_bVisibleWhenEntered);
    EXPECT_EQ(host.Page(1).m_nEntered, 0);
}

TEST(WizardHostTest, NextAsksWhileThePageIsShownThenLeavesItAndEntersTheNextOnceShown) {
    TestHost host(3);
    Start(host);

    Click(host, IDC_WIZ_NEXT);

    // The host is asked before the page, and each is asked exactly once for a single click.
    EXPECT_EQ(host.m_nAdvanceAsked, 1);
    EXPECT_EQ(host.Page(0).m_nAsked, 1);
    EXPECT_TRUE(host.Page(0).m_bVisibleWhenAsked);
    EXPECT_EQ(host.Page(0).m_nLeft, 1);
    EXPECT_TRUE(host.Page(0).m_bVisibleWhenLeft);
    EXPECT_EQ(host.m_nCurPage, 1);
    EXPECT_EQ(VisiblePage(host), 1);
    // The click has returned before the new page is entered.
    EXPECT_EQ(host.Page(1).m_nEntered, 0);

    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));
    EXPECT_EQ(host.Page(1).m_nEntered, 1);
    EXPECT_TRUE(host.Page(1).m_bVisibleWhenEntered);
    EXPECT_EQ(host.Page(0).m_nEntered, 1);
}

// A refusal by the host or by the page leaves the wizard exactly as it was: the page is
// neither hidden nor shown again, nor left, nor entered again.
struct RefusalCase {
    const char* name;
    bool hostAdvances;
    bool pageAccepts;
    int pageAsked;
    QStringList messages;
};

class RefusalTest : public ::testing::TestWithParam<RefusalCase> {};

TEST_P(RefusalTest, ChangesNothing) {
    const RefusalCase& c = GetParam();
    ScriptedMessages messages;
    TestHost host(3);
    Start(host);
    Next(host);
    TestPage& page = host.Page(1);
    // Show and hide counts taken before the refused Next; equal counts afterwards prove the page
    // was not hidden and shown again.
    const int shows = page.m_nShowEvents;
    const int hides = page.m_nHideEvents;
    const ButtonsShown buttons = Shown(host);
    host.m_bAdvance = c.hostAdvances;
    page.m_bAccept = c.pageAccepts;

    Next(host);

    EXPECT_EQ(page.m_nAsked, c.pageAsked);
    EXPECT_EQ(host.m_nCurPage, 1);
    EXPECT_EQ(VisiblePage(host), 1);
    EXPECT_EQ(page.m_nShowEvents, shows);
    EXPECT_EQ(page.m_nHideEvents, hides);
    EXPECT_EQ(page.m_nLeft, 0);
    EXPECT_EQ(page.m_nEntered, 1);
    EXPECT_EQ(host.Page(2).m_nEntered, 0);
    EXPECT_EQ(Shown(host), buttons);
    EXPECT_EQ(messages.Texts(), c.messages);
}

INSTANTIATE_TEST_SUITE_P(
    Refusals, RefusalTest,
    ::testing::Values(RefusalCase{"Page", true, false, 1, {QStringLiteral("Refused")}},
                      RefusalCase{"HostFirstSoThePageIsNotAsked", false, true, 0, {}}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardHostTest, BackAsksNobodyLeavesThePageAndEntersThePreviousAgain) {
    TestHost host(3);
    Start(host);
    Next(host);

    Click(host, IDC_WIZ_BACK);
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));

    EXPECT_EQ(host.m_nCurPage, 0);
    EXPECT_EQ(VisiblePage(host), 0);
    // Still 1 from the earlier Next, so the Back click consulted neither the host nor any page.
    EXPECT_EQ(host.m_nAdvanceAsked, 1);
    EXPECT_EQ(host.Page(0).m_nAsked, 1);
    EXPECT_EQ(host.Page(1).m_nAsked, 0);
    EXPECT_EQ(host.Page(1).m_nLeft, 1);
    EXPECT_EQ(host.Page(0).m_nEntered, 2);
    EXPECT_EQ(Shown(host), (ButtonsShown{false, true, false}));
}

TEST(WizardHostTest, NextOrBackPressedWhileAPageIsAskedChangesNoPage) {
    ScriptedMessages messages;
    TestHost host(3);
    Start(host);
    // A page's message box keeps the event loop running: a second click can reach the
    // host while the first one is still being carried out.
    bool clicked = false;
    // Clicks again from inside the page's check, guarded by clicked so the nested Next doesn't
    // recurse. The page must still change only once, to page 1.
    host.Page(0).m_onAsked = [&] {
        if (clicked)
            return;
        clicked = true;
        Click(host, IDC_WIZ_NEXT);
        Click(host, IDC_WIZ_BACK);
    };

    Next(host);

    EXPECT_EQ(host.m_nCurPage, 1);
    EXPECT_EQ(host.Page(0).m_nAsked, 1);
    EXPECT_EQ(host.Page(1).m_nAsked, 0);
    EXPECT_EQ(host.Page(0).m_nLeft, 1);
}

TEST(WizardHostTest, APageLeftBeforeItsEnterCameIsNotEntered) {
    TestHost host(3);
    Start(host);

    // Back comes before page 1's posted enter has run, so that enter must be dropped and page 0
    // entered again.
    Click(host, IDC_WIZ_NEXT);
    Click(host, IDC_WIZ_BACK);
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));

    EXPECT_EQ(host.Page(1).m_nEntered, 0);
    EXPECT_EQ(host.Page(0).m_nEntered, 2);
}

TEST(WizardHostTest, RunBusyLocksBackAndNextOnAWorkerWhileTheUiAnswers) {
    TestHost host(3);
    Start(host);
    Next(host);
    struct During {
        bool backEnabled = true, nextEnabled = true, finishShown = true, cancelEnabled = false;
        Qt::CursorShape cursor = Qt::ArrowCursor;
        int pageAfterClicks = -1;
    } during;
    QThread* worker = nullptr;

    // RunBusy runs the lambda on another thread and returns after it ends; the UI thread keeps
    // serving CallOnUiThread in the meantime.
    host.RunBusy([&] {
        worker = QThread::currentThread();
        // Served by the user-interface thread while RunBusy waits.
        CallOnUiThread([&] {
            during.backEnabled = host.GetDlgItem(IDC_WIZ_BACK)->isEnabled();
            during.nextEnabled = host.GetDlgItem(IDC_WIZ_NEXT)->isEnabled();
            during.cancelEnabled = host.GetDlgItem(IDCANCEL)->isEnabled();
            during.cursor = host.cursor().shape();
            EXPECT_FALSE(host.IsIdle());
            // Next and Back are ignored while busy, so the page stays 1 and page 1 is never asked.
            host.OnNext();
            host.OnBack();
            during.pageAfterClicks = host.m_nCurPage;
        });
    });

    EXPECT_NE(worker, nullptr);
    EXPECT_NE(worker, QThread::currentThread());
    EXPECT_FALSE(during.backEnabled);
    EXPECT_FALSE(during.nextEnabled);
    EXPECT_TRUE(during.cancelEnabled);
    EXPECT_EQ(during.cursor, Qt::BusyCursor);
    EXPECT_EQ(during.pageAfterClicks, 1);
    EXPECT_EQ(host.Page(1).m_nAsked, 0);
    // When the run ends, the buttons are enabled again and the cursor is back to the arrow.
    EXPECT_TRUE(host.GetDlgItem(IDC_WIZ_BACK)->isEnabled());
    EXPECT_TRUE(host.GetDlgItem(IDC_WIZ_NEXT)->isEnabled());
    EXPECT_EQ(host.cursor().shape(), Qt::ArrowCursor);
    EXPECT_TRUE(host.IsIdle());
}

// Enter in a page's field presses one button per key press: Next, or Finish on the last
// page. Leaving the second-to-last page makes Finish the default; the same press must
// not press it too.
struct EnterCase {
    const char* name;
    int page;
    int pageAfter;
    bool open;
};

class EnterTest : public ::testing::TestWithParam<EnterCase> {};

TEST_P(EnterTest, PressesExactlyOneButton) {
    const EnterCase& c = GetParam();
    TestHost host(3);
    Start(host);
    for (int i = 0; i < c.page; ++i)
        Next(host);
    auto* edit = host.Page(c.page).GetDlgItemAs<QLineEdit>(IDC_TEST_EDIT);
    ASSERT_NE(edit, nullptr);

    PressKey(edit, Qt::Key_Return);
    ASSERT_TRUE(WaitUntil([&] { return host.IsIdle(); }));

    EXPECT_EQ(host.isVisible(), c.open);
    EXPECT_EQ(host.m_nCurPage, c.pageAfter);
    if (!c.open) {
        EXPECT_EQ(host.result(), IDOK);
    }
    // The page's own button was not pressed by Enter either.
    EXPECT_EQ(host.Page(c.page).m_nButtonClicks, 0);
}

INSTANTIATE_TEST_SUITE_P(Pages, EnterTest,
                         ::testing::Values(EnterCase{"First", 0, 1, true},
                                           EnterCase{"SecondToLast", 1, 2, true},
                                           EnterCase{"Last", 2, 2, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST(WizardHostTest, EscapeInsideAPageClosesNothing) {
    TestHost host(2);
    Start(host);
    Next(host);
    auto* edit = host.Page(1).GetDlgItemAs<QLineEdit>(IDC_TEST_EDIT);
    edit->setFocus();
    edit->setText(QStringLiteral("typed"));

    PressKey(edit, Qt::Key_Escape);
    // Lets any event posted by the key press run before the checks.
    QApplication::processEvents();

    EXPECT_TRUE(host.isVisible());
    EXPECT_TRUE(host.Page(1).isVisible());
    EXPECT_EQ(host.m_nCurPage, 1);
    EXPECT_EQ(host.m_nCancels, 0);
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
}

// The Cancel button, Escape on a host button and the close box all reach the host's
// cancel; a host that doesn't end there keeps the wizard open.
struct CancelCase {
    const char* name;
    std::function<void(TestHost&)> act;
};

class CancelTest : public ::testing::TestWithParam<CancelCase> {};

TEST_P(CancelTest, ReachesTheHostsCancel) {
    // Each way of cancelling is tried once with a host that ends the dialog and once with one that
    // keeps it open.
    for (const bool end : {false, true}) {
        TestHost host(2);
        Start(host);
        host.m_bEndOnCancel = end;

        GetParam().act(host);

        EXPECT_EQ(host.m_nCancels, 1) << end;
        EXPECT_EQ(host.isVisible(), !end) << end;
        if (end) {
            EXPECT_EQ(host.result(), IDCANCEL);
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Ways, CancelTest,
    ::testing::Values(CancelCase{"CancelButton", [](TestHost& host) { Click(host, IDCANCEL); }},
                      CancelCase{"EscapeOnAHostButton",
                                 [](TestHost& host) {
                                     // Escape sent to a host button reaches the host's cancel,
                                     // unlike Escape inside a page's field.
                                     PressKey(host.GetDlgItem(IDC_WIZ_NEXT), Qt::Key_Escape);
                                 }},
                      CancelCase{"CloseBox", [](TestHost& host) { host.close(); }}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(WizardHostTest, FinishEndsTheDialogWithOk) {
    TestHost host(1);
    Start(host);
    Click(host, IDC_WIZ_FINISH);
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(host.result(), IDOK);
    // Finish ends the dialog without going through OnCancel.
    EXPECT_EQ(host.m_nCancels, 0);
}

} // namespace
