#include "odbcrun/ui/OdbcRunPageDatabase.h"
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunPageProgress.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/SqlErrorDlg.h"
#include "tests/odbcrun/ui/UiTestSupport.h"
#include "wizard/UiThreadCall.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>

using namespace odbcrun;
using namespace wizard;

namespace {

class KeyboardTest : public WizardTest {
protected:
    QWidget* Focus() { return QApplication::focusWidget(); }
    // The widget that has the focus inside page index, as the window would give it.
    QWidget* PageFocus(int index) { return Wizard().m_pPages[index]->focusWidget(); }
    // A key press, and what it started: the next key comes after the page it led to has
    // been entered, as it would from the keyboard.
    void Press(QWidget* widget, int key, Qt::KeyboardModifiers modifiers = Qt::NoModifier) {
        PressKey(widget, key, modifiers);
        ASSERT_TRUE(WaitUntil([&] { return Wizard().IsIdle(); }));
    }
};

// Enter in a page's field presses Next, and on the last page Finish; Escape in a page
// does nothing; each page starts with its first field in the focus.
TEST_F(KeyboardTest, EnterPressesNextOrFinishAndEscapeClosesNoPage) {
    QWidget* server = PageAt<COdbcRunPageLogin>(0).GetDlgItem(IDC_COMBO_SERVER);
    QWidget* serverField = static_cast<QComboBox*>(server)->lineEdit();
    EXPECT_TRUE(PageFocus(0) == server || PageFocus(0) == serverField);

    Press(serverField, Qt::Key_Escape);
    EXPECT_TRUE(Wizard().isVisible());
    EXPECT_EQ(Wizard().m_nCurPage, 0);

    Press(serverField, Qt::Key_Return);
    ASSERT_EQ(Wizard().m_nCurPage, 1);
    QWidget* existing = PageAt<COdbcRunPageDatabase>(1).GetDlgItem(IDC_RADIO_EXISTING);
    EXPECT_EQ(PageFocus(1), existing);

    Press(existing, Qt::Key_Enter, Qt::KeypadModifier);
    ASSERT_EQ(Wizard().m_nCurPage, 2);
    QWidget* list = PageAt<COdbcRunPageScripts>(2).GetDlgItem(IDC_LIST_SCRIPTS);
    EXPECT_EQ(PageFocus(2), list);

    QWidget* log = PageAt<COdbcRunPageScripts>(2).GetDlgItem(IDC_EDIT_ERRORLOG);
    Press(log, Qt::Key_Escape);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    Press(log, Qt::Key_Return);
    ASSERT_EQ(Wizard().m_nCurPage, 3);
    // The same press started the run and pressed nothing else: after it the wizard is open.
    EXPECT_TRUE(PageAt<COdbcRunPageProgress>(3).m_bHaveRun);
    EXPECT_TRUE(Wizard().isVisible());

    Press(PageAt<COdbcRunPageProgress>(3).GetDlgItem(IDC_LIST_DIAGNOSTICS), Qt::Key_Return);
    EXPECT_FALSE(Wizard().isVisible());
    EXPECT_EQ(Wizard().result(), IDOK);
}

// While Next connects (on a worker, the wizard busy) and while it selects the database
// (under the busy cursor), the page stays on the screen; a refusal's message is shown over
// the page, not over an empty wizard.
TEST_F(KeyboardTest, ThePageStaysDrawnWithABusyCursorWhileNextWorks) {
    auto state = [&](int page) {
        const QCursor* cursor = QApplication::overrideCursor();
        return std::make_pair(Wizard().m_pPages[page]->isVisible(),
                              cursor && cursor->shape() == Qt::WaitCursor);
    };
    std::pair<bool, bool> connecting, refused, selecting;
    m_connection.m_onConnect = [&] {
        CallOnUiThread([&] {
            connecting = {Wizard().m_pPages[0]->isVisible(), Wizard().IsBusy()};
        });
    };
    m_connection.m_nConnectResult = 1;
    m_messages.Respond([&](const ScriptedMessages::Box&) {
        refused = state(0);
        return IDOK;
    });
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(connecting, std::make_pair(true, true));
    EXPECT_EQ(refused, std::make_pair(true, false));
    EXPECT_EQ(Wizard().m_nCurPage, 0);

    m_connection.m_nConnectResult = 0;
    m_connection.m_onExecute = [&](const std::u16string&) {
        selecting = state(1);
        return 0;
    };
    Navigate(Wizard(), IDC_WIZ_NEXT);
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 2);
    EXPECT_EQ(selecting, std::make_pair(true, true));
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);
}

// Every label of the wizard and the error dialog shows its whole text in the font it is
// drawn in: one that wraps has the height for its lines, one that doesn't the width.
TEST_F(KeyboardTest, NoLabelIsCut) {
    std::vector<QWidget*> windows = {&Wizard()};
    std::u16string statement = u"select 1";
    CSqlErrorDlg dialog(nullptr, statement, u"an error,42000,1");
    ASSERT_TRUE(dialog.CreateFromTemplate());
    windows.push_back(&dialog);
    for (QWidget* window : windows) {
        for (QLabel* label : window->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue;
            const QString text = label->text();
            const int need = label->wordWrap() ? label->heightForWidth(label->width())
                                               : label->sizeHint().height();
            EXPECT_LE(need, label->height()) << text.toStdString();
            const QFontMetrics metrics(label->font());
            // A label of one line ("Database file :") keeps a tenth of its width to spare,
            // for a font that draws a little wider than the one measured here.
            if (label->height() < 2 * metrics.lineSpacing()) {
                EXPECT_LE(metrics.horizontalAdvance(text.trimmed().remove(QLatin1Char('&'))) * 11 /
                              10,
                          label->contentsRect().width())
                    << text.toStdString();
            }
            // A wrapped label must not break inside a word.
            for (const QString& word : text.split(QLatin1Char(' '), Qt::SkipEmptyParts))
                EXPECT_LE(metrics.horizontalAdvance(word), label->contentsRect().width())
                    << text.toStdString();
        }
    }
}

} // namespace
