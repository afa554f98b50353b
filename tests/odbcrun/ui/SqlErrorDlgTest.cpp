/*
 * Tests the dialog shown when a statement fails. It shows the server's message and the statement,
 * lets the user edit the statement and rerun it or cancel, and sets g_bIgnoreErrors from its "log
 * only" box. Each test runs the dialog modally through Run, while a ModalDriver action reads and
 * operates it as it stands open. CR LF line ends appear as LF in the field, and edited text comes
 * back with CR LF. Text that was not edited must come back exactly, whatever line ends or unusual
 * characters it holds. SetUp and TearDown reset the run globals because the dialog writes
 * g_bIgnoreErrors, which is shared by the whole process.
 */
#include "odbcrun/ui/SqlErrorDlg.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "tests/odbcrun/ui/UiTestSupport.h"

#include <QApplication>
#include <QFontMetricsF>
#include <QKeyEvent>
#include <QLabel>

using namespace odbcrun;
using namespace wizard;

namespace {

class SqlErrorDlgTest : public ::testing::Test {
protected:
    void SetUp() override { ResetRunGlobals(); }
    void TearDown() override { ResetRunGlobals(); }

    // Runs the dialog over statement; action acts on it while it is open.
    int Run(std::u16string& statement, ModalDriver::Action action) {
        // The statement is passed by reference. A test checks it after DoModal returns to see what
        // the dialog handed back.
        CSqlErrorDlg dialog(nullptr, statement, u"Incorrect syntax near 'FROM',42000,102");
        ModalDriver driver;
        driver.Then(std::move(action));
        const int result = dialog.DoModal();
        // Nothing pending means the action really ran while the dialog was open, and its checks
        // were not skipped.
        EXPECT_EQ(driver.Pending(), 0u);
        return result;
    }
};

// Values are copied out inside the action while the dialog is open, then compared after it closes.
// The dialog has no close box, so only the buttons or Escape can end it.
TEST_F(SqlErrorDlgTest, ShowsTheMessageAndTheStatementWithTheFocusInTheStatement) {
    std::u16string statement = u"SELECT *\r\nFRM t";
    QString caption, message, shown;
    bool statementHasFocus = false, closeBox = true, ticked = true;
    const int result = Run(statement, [&](QWidget* widget) {
        auto& dialog = *qobject_cast<TemplateDialog*>(widget);
        caption = dialog.windowTitle();
        message = dialog.GetDlgItemText(IDC_STATIC_ERROR);
        shown = dialog.GetDlgItemText(IDC_EDIT_STATEMENT);
        statementHasFocus = dialog.focusWidget() == dialog.GetDlgItem(IDC_EDIT_STATEMENT);
        closeBox = dialog.windowFlags() & Qt::WindowCloseButtonHint;
        ticked = dialog.IsDlgButtonChecked(IDC_CHECK_LOGONLY);
        SaveScreenshot(&dialog, QStringLiteral("odbcrun-sql-error-dialog"));
        Click(dialog, IDCANCEL);
    });
    EXPECT_EQ(result, IDCANCEL);
    EXPECT_EQ(caption, QStringLiteral("SQL Statement Execution Error"));
    EXPECT_EQ(message, QStringLiteral("Incorrect syntax near 'FROM',42000,102"));
    EXPECT_EQ(shown, QStringLiteral("SELECT *\nFRM t"));
    EXPECT_TRUE(statementHasFocus);
    EXPECT_FALSE(closeBox);
    EXPECT_FALSE(ticked);
}

TEST_F(SqlErrorDlgTest, SaveHandsBackTheEditedTextWithItsLineBreaks) {
    std::u16string statement = u"SELECT *\r\nFRM t";
    const QString edited = QStringLiteral("SELECT *\nFROM t\nWHERE 1 = 1");
    // The field holds LF line ends, and each one comes back as CR LF.
    EXPECT_EQ(Run(statement, AnswerErrorDialog(true, &edited)), IDOK);
    EXPECT_EQ(statement, u"SELECT *\r\nFROM t\r\nWHERE 1 = 1");
}

TEST_F(SqlErrorDlgTest, SaveWithoutChangesHandsBackTheSameText) {
    std::u16string statement = u"INSERT INTO t VALUES (1)\r\nINSERT INTO t VALUES (2)";
    const std::u16string before = statement;
    EXPECT_EQ(Run(statement, AnswerErrorDialog(true)), IDOK);
    EXPECT_EQ(statement, before);
}

TEST_F(SqlErrorDlgTest, CancelAndEscapeLeaveTheStatementAsItWas) {
    const QString edited = QStringLiteral("something else");
    std::u16string statement = u"SELECT 1";
    EXPECT_EQ(Run(statement, AnswerErrorDialog(false, &edited)), IDCANCEL);
    EXPECT_EQ(statement, u"SELECT 1");

    // Escape is sent to the statement field itself. It still cancels and drops the edit.
    EXPECT_EQ(Run(statement,
                  [&](QWidget* widget) {
                      auto& dialog = *qobject_cast<TemplateDialog*>(widget);
                      dialog.SetDlgItemText(IDC_EDIT_STATEMENT, edited);
                      QKeyEvent press(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
                      QApplication::sendEvent(dialog.GetDlgItem(IDC_EDIT_STATEMENT), &press);
                  }),
              IDCANCEL);
    EXPECT_EQ(statement, u"SELECT 1");
}

TEST_F(SqlErrorDlgTest, TheCheckBoxBecomesTheIgnoreFlagWhicheverWayItCloses) {
    struct Case {
        bool initial, tick, rerun;
    };
    // The four cases pair both starting values of the flag with both ways of closing. The flag
    // must end equal to the box each time, so neither the starting value nor Cancel leaves it
    // unchanged.
    for (const Case c : {Case{false, true, true}, Case{false, true, false}, Case{true, false, true},
                         Case{true, false, false}}) {
        g_bIgnoreErrors = c.initial;
        std::u16string statement = u"SELECT 1";
        CSqlErrorDlg dialog(nullptr, statement, u"error");
        ModalDriver driver;
        driver.Then(AnswerErrorDialog(c.rerun, nullptr, c.tick));
        dialog.DoModal();
        EXPECT_EQ(g_bIgnoreErrors.load(), c.tick) << c.initial << c.tick << c.rerun;
        EXPECT_EQ(dialog.LogOnly(), c.tick);
    }
}

TEST_F(SqlErrorDlgTest, EnterInTheStatementMakesANewLineAndClosesNothing) {
    std::u16string statement = u"SELECT 1";
    bool stillOpen = false;
    const int result = Run(statement, [&](QWidget* widget) {
        auto& dialog = *qobject_cast<TemplateDialog*>(widget);
        auto* edit = dialog.GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_STATEMENT);
        edit->moveCursor(QTextCursor::End);
        // In the multi-line field, Return adds a line instead of pressing the default button. The
        // dialog stays visible, and the new line comes back as CR LF.
        QKeyEvent press(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
        QApplication::sendEvent(edit, &press);
        stillOpen = dialog.isVisible();
        Click(dialog, IDOK);
    });
    EXPECT_TRUE(stillOpen);
    EXPECT_EQ(result, IDOK);
    EXPECT_EQ(statement, u"SELECT 1\r\n");
}

} // namespace

namespace {

// Characters a field shows alike or turns into line breaks of its own, and every kind of
// line end.
// Every character of a column of SQL advances by the same width in font. Measured, not
// taken from the font's own claim: some monospaced fonts don't say that they are.
bool OneWidth(const QFont& font) {
    const QFontMetricsF metrics(font);
    const qreal width = metrics.horizontalAdvance(QLatin1Char('i'));
    for (const QChar c : QStringLiteral("WMm.1 _'(|"))
        if (metrics.horizontalAdvance(c) != width)
            return false;
    return width > 0;
}

// Holds a no-break space, a tab, line and paragraph separators, and CR LF, a lone CR and a lone LF
// as line ends.
const std::u16string kUnusual = u"insert into t values ('12\u00A0000',\t'a\u2028b\u2029c')\r\n"
                                u"select 1\rselect 2\nselect 3";

TEST_F(SqlErrorDlgTest, WhatWasNotEditedComesBackExactlyInAFixedWidthFont) {
    std::u16string statement = kUnusual;
    bool fixedPitch = false;
    EXPECT_EQ(Run(statement,
                  [&](QWidget* widget) {
                      auto& dialog = *qobject_cast<TemplateDialog*>(widget);
                      fixedPitch = OneWidth(dialog.GetDlgItem(IDC_EDIT_STATEMENT)->font());
                      SaveScreenshot(&dialog, QStringLiteral("odbcrun-sql-error-dialog-unusual"));
                      Click(dialog, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(statement, kUnusual);
    EXPECT_TRUE(fixedPitch);

    // Typed over in the real field: the first word in capitals, a line and "go" added at the
    // end. Everything else stays as it was, and the new line end is CR LF.
    EXPECT_EQ(Run(statement,
                  [&](QWidget* widget) {
                      auto& dialog = *qobject_cast<TemplateDialog*>(widget);
                      auto* edit = dialog.GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_STATEMENT);
                      edit->moveCursor(QTextCursor::Start);
                      // Six Shift+Right presses select "insert", and typing replaces it. Only the
                      // line added at the end gets CR LF, while the lone CR and lone LF stay as
                      // they were.
                      for (int i = 0; i < 6; ++i)
                          PressKey(edit, Qt::Key_Right, Qt::ShiftModifier);
                      TypeKeys(edit, QStringLiteral("INSERT"));
                      edit->moveCursor(QTextCursor::End);
                      PressKey(edit, Qt::Key_Return);
                      TypeKeys(edit, QStringLiteral("go"));
                      Click(dialog, IDOK);
                  }),
              IDOK);
    EXPECT_EQ(statement, u"INSERT into t values ('12\u00A0000',\t'a\u2028b\u2029c')\r\n"
                         u"select 1\rselect 2\nselect 3\r\ngo");
}

// Enter outside the statement presses the rerun button; the buttons have mnemonics.
TEST_F(SqlErrorDlgTest, EnterOnTheCheckBoxRerunsAndTheButtonsHaveMnemonics) {
    std::u16string statement = u"SELECT 1";
    QString rerun, cancel;
    EXPECT_EQ(Run(statement,
                  [&](QWidget* widget) {
                      auto& dialog = *qobject_cast<TemplateDialog*>(widget);
                      rerun = dialog.GetDlgItemText(IDOK);
                      cancel = dialog.GetDlgItemText(IDCANCEL);
                      // With focus on the check box, Return presses the default button, so the
                      // dialog closes with IDOK. The statement was not edited and comes back
                      // unchanged.
                      QWidget* box = dialog.GetDlgItem(IDC_CHECK_LOGONLY);
                      box->setFocus();
                      PressKey(box, Qt::Key_Return);
                  }),
              IDOK);
    EXPECT_EQ(rerun, QStringLiteral("&Save changes and rerun statement"));
    EXPECT_EQ(cancel, QStringLiteral("&Cancel"));
    EXPECT_EQ(statement, u"SELECT 1");
}

} // namespace
