/*
 * Tests the wizard's script-list page, the third page, index 2. It lists each entry with its size
 * and records the largest measured script in g_nMaxScriptSize. It proposes and checks the error
 * log, and passes the log path, the ignore choice and the merge choice on when Next is pressed. A
 * double-click opens the selected entry in an outside program. The fixture builds the wizard from
 * m_scripts on its first use, so each test fills m_scripts before it first calls Scripts(). Tests
 * that need a fresh page reset m_wizard first.
 */
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "tests/odbcrun/ui/UiTestSupport.h"
#include "wizard/ListView.h"

#include <QApplication>
#include <QMouseEvent>
#include <sys/stat.h>

using namespace odbcrun;
using namespace wizard;

namespace {

class PageScriptsTest : public WizardTest {
protected:
    // Navigating to page 2 first makes sure the page has been entered and its list built before a
    // test reads it.
    COdbcRunPageScripts& Scripts() {
        GoToPage(2);
        return PageAt<COdbcRunPageScripts>(2);
    }

    // Column 0 is the entry as listed and column 1 is its size text, so one comparison checks
    // both.
    QStringList Row(int row) {
        QTreeWidget* list = Scripts().m_listScripts;
        return {GetListItemText(list, row, 0), GetListItemText(list, row, 1)};
    }

    // The event goes to the viewport because an item view takes its mouse input there. The
    // position is also mapped to global coordinates so that both positions in the event agree.
    void DoubleClick(QPoint at) {
        QWidget* viewport = Scripts().m_listScripts->viewport();
        QMouseEvent event(QEvent::MouseButtonDblClick, at, viewport->mapToGlobal(at),
                          Qt::LeftButton, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(viewport, &event);
    }

    // Dir() ends in a separator, so list names can be appended straight to it.
    ScriptFolder m_folder;
};

// Seven entries cover the edge cases. One name repeats and keeps a row each time. One file is
// missing, one entry is a folder, one is an absolute path, and one is a .BCP file. The expected
// maximum of 2000 means that of 120, 50000, 700, 2000 and 120 only t1.BCP's 50000 is left out of
// the measure. The folder and the missing file show "not found" and count for nothing.
TEST_F(PageScriptsTest, ListsEveryEntryWithItsSizeAndMeasuresTheLargestScript) {
    m_folder.Write("small.sql", std::string(120, 'x'));
    m_folder.Write("large.sql", std::string(2000, 'x'));
    m_folder.Write("t1.BCP", std::string(50000, 'x'));
    const std::string full = m_folder.Write("full.sql", std::string(700, 'x'));
    std::filesystem::create_directory(m_folder.File("folder.sql"));
    m_scripts.m_strScriptDir = m_folder.Dir();
    // The absolute path is not joined to the script folder, and row 3 shows it exactly as written.
    m_scripts.m_arrScripts = {u"small.sql", u"t1.BCP",     u"missing.sql", FromUtf8(full),
                              u"large.sql", u"folder.sql", u"small.sql"};

    COdbcRunPageScripts& page = Scripts();
    QTreeWidget* list = page.m_listScripts;
    ASSERT_EQ(list->topLevelItemCount(), 7);
    EXPECT_EQ(list->headerItem()->text(0), QStringLiteral("SQL Script File"));
    EXPECT_EQ(list->headerItem()->text(1), QStringLiteral("Size"));
    EXPECT_EQ(Row(0), (QStringList{"small.sql", "120 bytes"}));
    EXPECT_EQ(Row(1), (QStringList{"t1.BCP", "50000 bytes"}));
    EXPECT_EQ(Row(2), (QStringList{"missing.sql", "not found"}));
    EXPECT_EQ(Row(3), (QStringList{QString::fromStdString(full), "700 bytes"}));
    EXPECT_EQ(Row(4), (QStringList{"large.sql", "2000 bytes"}));
    EXPECT_EQ(Row(5), (QStringList{"folder.sql", "not found"}));
    EXPECT_EQ(Row(6), (QStringList{"small.sql", "120 bytes"}));
    // Sizes are right-aligned so that their digits line up.
    EXPECT_TRUE(list->topLevelItem(0)->textAlignment(1) & Qt::AlignRight);
    EXPECT_EQ(g_nMaxScriptSize, 2000);
    SaveScreenshot(&Wizard(), QStringLiteral("odbcrun-page2-scripts"));
}

// 5,000,000,000 does not fit in 32 bits. The row text and g_nMaxScriptSize must both keep the
// whole value.
TEST_F(PageScriptsTest, SizesBeyond32BitsAreShownWhole) {
    const std::string path = m_folder.Write("huge.sql", "");
    std::filesystem::resize_file(path, 5'000'000'000LL);
    m_scripts.m_strScriptDir = m_folder.Dir();
    m_scripts.m_arrScripts = {u"huge.sql"};
    EXPECT_EQ(Row(0), (QStringList{"huge.sql", "5000000000 bytes"}));
    EXPECT_EQ(g_nMaxScriptSize, 5'000'000'000LL);
}

// Root can read a file with mode 0, so the case can't be made as root. An unreadable file is
// listed as "not found" and leaves the maximum at 0.
TEST_F(PageScriptsTest, AFileThatCannotBeReadCountsForNothing) {
    if (geteuid() == 0)
        GTEST_SKIP() << "root reads every file";
    const std::string path = m_folder.Write("locked.sql", std::string(300, 'x'));
    chmod(path.c_str(), 0);
    m_scripts.m_strScriptDir = m_folder.Dir();
    m_scripts.m_arrScripts = {u"locked.sql"};
    EXPECT_EQ(Row(0), (QStringList{"locked.sql", "not found"}));
    EXPECT_EQ(g_nMaxScriptSize, 0);
}

// The error log is beside the list file, whatever folder the program was started in, and
// the page shows its full path; a list without a folder has it in the current one.
TEST_F(PageScriptsTest, TheDefaultErrorLogIsBesideTheListByItsFullPath) {
    // The wizard is rebuilt on each pass so that the page computes its default again from the
    // changed folder. With no folder, the default is the current folder plus "/qld_error.log".
    for (const bool inFolder : {true, false}) {
        SCOPED_TRACE(inFolder);
        m_wizard.reset();
        m_scripts.m_strScriptDir = inFolder ? m_folder.Dir() : u"";
        const std::u16string expected =
            (inFolder ? m_folder.Dir() : CurrentFolder() + u"/") + u"qld_error.log";
        EXPECT_EQ(Scripts().GetDlgItemText(IDC_EDIT_ERRORLOG), QString::fromStdU16String(expected));
    }
}

// INSERTs are merged only when the user ticks the box.
TEST_F(PageScriptsTest, NextHandsOverTheLogPathTheIgnoreAndTheMergeChoice) {
    // By default "ignore" is ticked and "merge" is not. The first Next carries those choices over
    // together with the default log path.
    m_scripts.m_strScriptDir = m_folder.Dir();
    COdbcRunPageScripts& page = Scripts();
    EXPECT_TRUE(page.IsDlgButtonChecked(IDC_CHECK_IGNORE));
    EXPECT_FALSE(page.IsDlgButtonChecked(IDC_CHECK_MERGE));
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(g_strErrorLogPath, FromUtf8(m_folder.File("qld_error.log")));
    EXPECT_TRUE(g_bIgnoreErrors);
    EXPECT_FALSE(Wizard().Plan().m_options.m_bMergeInserts);

    // The second pass goes back, empties the field and flips both boxes. A run has already
    // happened, so Next asks whether to run again, and the queued Yes answers that. An empty field
    // hands over an empty path, meaning no log.
    Navigate(Wizard(), IDC_WIZ_BACK);
    page.SetDlgItemText(IDC_EDIT_ERRORLOG, QString());
    Click(page, IDC_CHECK_IGNORE);
    Click(page, IDC_CHECK_MERGE);
    m_messages.Answer(IDYES); // run again
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(g_strErrorLogPath, u"");
    EXPECT_FALSE(g_bIgnoreErrors);
    EXPECT_TRUE(Wizard().Plan().m_options.m_bMergeInserts);
}

// A log that can't be created or appended is found on Next, with the reason, and the page
// stays; before the run, not after its first failure. (Tests run as root, to whom a
// read-only folder is writable: a path below a regular file, a folder and a FIFO stand in.)
TEST_F(PageScriptsTest, NextRefusesAnErrorLogThatCantBeWritten) {
    COdbcRunPageScripts& page = Scripts();
    const std::string plain = m_folder.Write("plain.txt", "x");
    const std::string fifo = m_folder.File("errors.fifo");
    // The FIFO exists, but because it is not a regular file the page must refuse it with its own
    // reason.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    const struct {
        std::string log, reason;
    } cases[] = {
        {plain + "/errors.log", "Not a directory"},
        {m_folder.File("missing/errors.log"), "No such file or directory"},
        {fifo, "it is a FIFO (named pipe), not a regular file"},
    };
    for (const auto& c : cases) {
        // Cleared on each pass so that Boxes()[0] is this case's warning.
        m_messages.Clear();
        page.SetDlgItemText(IDC_EDIT_ERRORLOG, QString::fromStdString(c.log));
        Navigate(Wizard(), IDC_WIZ_NEXT);
        // A refused log keeps the wizard on page 2 instead of moving to the progress page.
        EXPECT_EQ(Wizard().m_nCurPage, 2) << c.log;
        ASSERT_EQ(m_messages.Boxes().size(), 1u) << c.log;
        EXPECT_EQ(m_messages.Boxes()[0].caption, QStringLiteral("Warning!"));
        EXPECT_EQ(m_messages.Boxes()[0].text,
                  QString::fromStdString("The error log can't be written:\n" + c.log + "\n" +
                                         c.reason +
                                         "\nChoose another file, or empty the field to write "
                                         "no log."));
    }
    // /dev/full takes the log; its writes fail later, and the run says so once.
    m_messages.Clear();
    // /dev/full can be opened, so Next accepts it. Its write failures come later, during the run.
    page.SetDlgItemText(IDC_EDIT_ERRORLOG, QStringLiteral("/dev/full"));
    Navigate(Wizard(), IDC_WIZ_NEXT);
    EXPECT_EQ(Wizard().m_nCurPage, 3);
    EXPECT_EQ(g_strErrorLogPath, u"/dev/full");
}

TEST_F(PageScriptsTest, TheLogButtonProposesTheFieldsTextAndTakesTheChoice) {
    m_scripts.m_strScriptDir = m_folder.Dir();
    const QString byDefault = QString::fromStdString(m_folder.File("qld_error.log"));
    COdbcRunPageScripts& page = Scripts();
    // The queued Cancel answers the first dialog, and the field keeps its default text.
    m_files.Cancel();
    Click(page, IDC_BROWSE_ERRORLOG);
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_ERRORLOG), byDefault);
    m_files.Choose(QStringLiteral("/var/tmp/errors.log"));
    Click(page, IDC_BROWSE_ERRORLOG);
    EXPECT_EQ(page.GetDlgItemText(IDC_EDIT_ERRORLOG), QStringLiteral("/var/tmp/errors.log"));
    ASSERT_EQ(m_files.Dialogs().size(), 2u);
    // Both clicks open a dialog. The first one's description shows a save dialog that starts from
    // the field's text, with "log" as the default extension.
    const FileDialogSpec& dialog = m_files.Dialogs()[0];
    EXPECT_TRUE(dialog.save);
    EXPECT_EQ(dialog.initialName, byDefault);
    EXPECT_EQ(dialog.defaultExt, QStringLiteral("log"));
    EXPECT_EQ(dialog.filter, QStringLiteral("Error logs (*.log)|*.log|All Files (*.*)|*.*||"));
}

TEST_F(PageScriptsTest, ADoubleClickOpensTheSelectedEntryAtItsResolvedPath) {
    const std::string record = m_folder.File("opened.txt");
    // The editor writes its first argument to a .new file and then renames it. The record
    // therefore appears only when it is complete, and WaitUntil can't read it half written.
    const std::string editor =
        m_folder.Write("editor.sh", "#!/bin/sh\nprintf '%s' \"$1\" > '" + record + ".new' && mv '" +
                                        record + ".new' '" + record + "'\n");
    chmod(editor.c_str(), 0755);
    const std::string full = m_folder.Write("full.sql", "select 1");
    m_folder.Write("a.sql", "select 1");
    m_scripts.m_strScriptDir = m_folder.Dir();
    m_scripts.m_arrScripts = {u"a.sql", FromUtf8(full)};
    COdbcRunPageScripts& page = Scripts();
    page.m_strPreviewProgram = QString::fromStdString(editor);

    struct Case {
        int row;
        std::string expected;
    };
    // Row 0 is a bare name and must open at the script folder plus the name. Row 1 is absolute and
    // opens unchanged.
    for (const Case& c : {Case{0, m_folder.File("a.sql")}, Case{1, full}}) {
        // Removed first so that each case waits for its own write and not for the one before.
        std::filesystem::remove(record);
        QTreeWidget* list = page.m_listScripts;
        list->setCurrentItem(list->topLevelItem(c.row));
        DoubleClick(list->visualItemRect(list->topLevelItem(c.row)).center());
        EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(record); }));
        std::ifstream in(record);
        std::string opened((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        EXPECT_EQ(opened, c.expected);
    }
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(PageScriptsTest, ADoubleClickWithNoRowSelectedDoesNothing) {
    m_folder.Write("a.sql", "select 1");
    m_scripts.m_strScriptDir = m_folder.Dir();
    m_scripts.m_arrScripts = {u"a.sql"};
    COdbcRunPageScripts& page = Scripts();
    page.m_strPreviewProgram = QStringLiteral("/nonexistent/editor");
    // The point lies below the only row, so no item is hit and none is current. The nonexistent
    // editor would raise a message if a launch were tried, so an empty message list shows that
    // nothing was started.
    DoubleClick(QPoint(5, page.m_listScripts->viewport()->height() - 5));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

// A viewer that isn't there is named, with the file to open another way; one that can't
// run gets the command line.
TEST_F(PageScriptsTest, AViewerThatCannotStartIsReported) {
    // A name not found on the search path and a missing absolute path both get the "not found"
    // text with the file to open by hand. An existing file that is not a program gets the command
    // line, with the file quoted.
    m_folder.Write("a.sql", "select 1");
    const std::string notRunnable = m_folder.Write("viewer.txt", "not a program");
    m_scripts.m_strScriptDir = m_folder.Dir();
    m_scripts.m_arrScripts = {u"a.sql"};
    COdbcRunPageScripts& page = Scripts();
    const QString file = QString::fromStdString(m_folder.File("a.sql"));
    struct Case {
        QString program, text;
    } cases[] = {
        {QStringLiteral("no-such-viewer-here"),
         QStringLiteral("The preview needs the program no-such-viewer-here, which was not found. "
                        "Install it (xdg-open comes with xdg-utils) or open the file "
                        "yourself:\n") +
             file},
        {QStringLiteral("/nonexistent/editor"),
         QStringLiteral("The preview needs the program /nonexistent/editor, which was not found. "
                        "Install it (xdg-open comes with xdg-utils) or open the file "
                        "yourself:\n") +
             file},
        {QString::fromStdString(notRunnable),
         QString::fromStdString(notRunnable) + QStringLiteral(" \"") + file + QStringLiteral("\"")},
    };
    for (const Case& c : cases) {
        m_messages.Clear();
        page.m_strPreviewProgram = c.program;
        page.m_listScripts->setCurrentItem(page.m_listScripts->topLevelItem(0));
        // Calling the handler directly with a current item set leaves out the mouse and tests only
        // the launch.
        page.OnDblclkList();
        ASSERT_EQ(m_messages.Boxes().size(), 1u);
        const ScriptedMessages::Box box = m_messages.Boxes()[0];
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(box.caption, QStringLiteral("Execute Error!"));
        EXPECT_EQ(box.icon, MessageIcon::Stop);
    }
}

// The viewer runs on its own: the wizard does not wait for it to end.
TEST_F(PageScriptsTest, ThePreviewNeverWaitsForTheViewer) {
    const std::string started = m_folder.File("started");
    const std::string release = m_folder.File("release");
    const std::string finished = m_folder.File("finished");
    // Waits up to ten seconds for the test to let it end.
    const std::string viewer = m_folder.Write(
        "viewer.sh", "#!/bin/sh\ntouch '" + started + "'\ni=0\nwhile [ ! -e '" + release +
                         "' ] && [ $i -lt 200 ]; do sleep 0.05; i=$((i+1)); done\ntouch '" +
                         finished + "'\n");
    chmod(viewer.c_str(), 0755);
    m_folder.Write("a.sql", "select 1");
    m_scripts.m_strScriptDir = m_folder.Dir();
    m_scripts.m_arrScripts = {u"a.sql"};
    COdbcRunPageScripts& page = Scripts();
    page.m_strPreviewProgram = QString::fromStdString(viewer);
    page.m_listScripts->setCurrentItem(page.m_listScripts->topLevelItem(0));

    page.OnDblclkList();

    // Checked right after the handler returns. The viewer can't have finished yet, so the handler
    // did not wait for it.
    EXPECT_FALSE(std::filesystem::exists(finished));
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(started); }));
    // Releasing the viewer and waiting for it to finish lets it end within the test.
    m_folder.Write("release", "");
    EXPECT_TRUE(WaitUntil([&] { return std::filesystem::exists(finished); }));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

} // namespace
