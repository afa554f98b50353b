#include "tests/support/gui/ScriptedMessages.h"
#include "tests/wizard/TestWizard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <gtest/gtest.h>

namespace {

struct ButtonsShown {
    bool back, next, finish;
};

ButtonsShown Shown(TemplateDialog& host) {
    return {host.GetDlgItem(IDC_WIZ_BACK)->isVisibleTo(&host),
            host.GetDlgItem(IDC_WIZ_NEXT)->isVisibleTo(&host),
            host.GetDlgItem(IDC_WIZ_FINISH)->isVisibleTo(&host)};
}

void Click(TemplateDialog& dialog, int id) {
    dialog.GetDlgItemAs<QAbstractButton>(id)->click();
}

int VisiblePage(TestHost& host) {
    int visible = -1;
    for (int i = 0; i < static_cast<int>(host.m_pPages.size()); ++i) {
        if (host.m_pPages[i]->isVisibleTo(&host)) {
            EXPECT_EQ(visible, -1) << "two pages visible";
            visible = i;
        }
    }
    return visible;
}

struct ButtonCase {
    int pages;
    int nextClicks;
    ButtonsShown expected;
};

class WizardButtonsTest : public ::testing::TestWithParam<ButtonCase> {};

TEST_P(WizardButtonsTest, ShowsTheButtonsOfThePage) {
    const ButtonCase& c = GetParam();
    TestHost host(c.pages);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    for (int i = 0; i < c.nextClicks; ++i)
        Click(host, IDC_WIZ_NEXT);

    EXPECT_EQ(host.m_nCurPage, c.nextClicks);
    EXPECT_EQ(VisiblePage(host), c.nextClicks);
    const ButtonsShown shown = Shown(host);
    EXPECT_EQ(shown.back, c.expected.back);
    EXPECT_EQ(shown.next, c.expected.next);
    EXPECT_EQ(shown.finish, c.expected.finish);
    // Showing and hiding never disables.
    EXPECT_TRUE(host.GetDlgItem(IDC_WIZ_BACK)->isEnabled());
    EXPECT_TRUE(host.GetDlgItem(IDC_WIZ_NEXT)->isEnabled());
    EXPECT_TRUE(host.GetDlgItem(IDC_WIZ_FINISH)->isEnabled());
}

INSTANTIATE_TEST_SUITE_P(Pages, WizardButtonsTest,
                         ::testing::Values(ButtonCase{1, 0, {false, false, true}},
                                           ButtonCase{3, 0, {false, true, false}},
                                           ButtonCase{3, 1, {true, true, false}},
                                           ButtonCase{3, 2, {true, false, true}}));

TEST(WizardHostTest, CreatesEveryPageAtTheFrameAndShowsOnlyTheFirst) {
    TestHost host(3);
    ASSERT_TRUE(host.CreateFromTemplate());
    const QPoint frame = host.GetDlgItem(IDC_WIZ_FRAME)->geometry().topLeft();
    ASSERT_EQ(host.m_pPages.size(), 3u);
    for (auto& page : host.m_pPages) {
        EXPECT_EQ(page->pos(), frame);
        EXPECT_EQ(page->parentWidget(), &host);
        EXPECT_FALSE(page->isWindow());
    }
    host.show();
    EXPECT_EQ(VisiblePage(host), 0);
    EXPECT_EQ(host.Page(0).m_nShown, 1);
    EXPECT_EQ(host.Page(1).m_nShown, 0);
}

TEST(WizardHostTest, RefusedNextKeepsThePageIndexAndButtons) {
    ScriptedMessages messages;
    TestHost host(3);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    Click(host, IDC_WIZ_NEXT);
    host.Page(1).m_bAccept = false;
    const int shownBefore = host.Page(1).m_nShown;

    Click(host, IDC_WIZ_NEXT);

    EXPECT_EQ(host.m_nCurPage, 1);
    EXPECT_EQ(VisiblePage(host), 1);
    EXPECT_EQ(host.Page(1).m_nShown, shownBefore + 1);
    EXPECT_EQ(host.Page(1).m_nNextAsked, 1);
    EXPECT_EQ(host.Page(2).m_nShown, 0);
    const ButtonsShown shown = Shown(host);
    EXPECT_TRUE(shown.back);
    EXPECT_TRUE(shown.next);
    EXPECT_FALSE(shown.finish);
    EXPECT_EQ(messages.Texts(), QStringList{QStringLiteral("Refused")});
}

TEST(WizardHostTest, BackShowsThePreviousPageWithoutAskingAnyPage) {
    TestHost host(3);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    Click(host, IDC_WIZ_NEXT);
    ASSERT_EQ(host.Page(0).m_nNextAsked, 1);

    Click(host, IDC_WIZ_BACK);

    EXPECT_EQ(host.m_nCurPage, 0);
    EXPECT_EQ(VisiblePage(host), 0);
    EXPECT_EQ(host.Page(0).m_nNextAsked, 1);
    EXPECT_EQ(host.Page(1).m_nNextAsked, 0);
    EXPECT_FALSE(Shown(host).back);
    EXPECT_TRUE(Shown(host).next);
}

TEST(WizardHostTest, FinishAndCancelEndTheDialog) {
    TestHost finished(1);
    ASSERT_TRUE(finished.CreateFromTemplate());
    finished.show();
    Click(finished, IDC_WIZ_FINISH);
    EXPECT_FALSE(finished.isVisible());
    EXPECT_EQ(finished.result(), IDOK);

    TestHost cancelled(2);
    ASSERT_TRUE(cancelled.CreateFromTemplate());
    cancelled.show();
    Click(cancelled, IDCANCEL);
    EXPECT_FALSE(cancelled.isVisible());
    EXPECT_EQ(cancelled.result(), IDCANCEL);
}

TEST(WizardHostTest, EnterAndEscapeInsideAPageCloseNothing) {
    TestHost host(2);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    Click(host, IDC_WIZ_NEXT);
    auto* edit = host.Page(1).GetDlgItemAs<QLineEdit>(IDC_TEST_EDIT);
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->setText(QStringLiteral("typed"));

    for (const int key : {Qt::Key_Return, Qt::Key_Enter, Qt::Key_Escape}) {
        QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        QKeyEvent release(QEvent::KeyRelease, key, Qt::NoModifier);
        QApplication::sendEvent(edit, &release);
        QApplication::processEvents();
        EXPECT_TRUE(host.isVisible()) << key;
        EXPECT_TRUE(host.Page(1).isVisible()) << key;
        EXPECT_EQ(host.m_nCurPage, 1) << key;
    }
    EXPECT_EQ(edit->text(), QStringLiteral("typed"));
    EXPECT_EQ(host.Page(1).m_nButtonClicks, 0);
}

TEST(WizardHostTest, EscapeOnAHostButtonCancels) {
    TestHost host(2);
    ASSERT_TRUE(host.CreateFromTemplate());
    host.show();
    QWidget* next = host.GetDlgItem(IDC_WIZ_NEXT);
    QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QApplication::sendEvent(next, &press);
    EXPECT_FALSE(host.isVisible());
    EXPECT_EQ(host.result(), IDCANCEL);
}

} // namespace
