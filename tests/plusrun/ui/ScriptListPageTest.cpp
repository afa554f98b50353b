/*
 * Checks the script list page and the diagnostics list as the wizard opens them. It also checks
 * ScriptSizeText, which gives the size column's text: a byte count, or "not found" for a path that
 * can't be read as a file. Each row pairs a script's full path with that text, and a missing
 * script still gets its row. A last test covers a batch file named by COMMIT_ALL.bat that can't be
 * read: it is reported before the wizard is shown, and the load goes on only on the user's Yes.
 */
#include "plusrun/ui/Resource.h"
#include "plusrun/ui/ScriptSize.h"
#include "tests/plusrun/ui/WizardFixture.h"

#include <QHeaderView>
#include <QTreeWidget>
#include <filesystem>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

namespace {

using ScriptListPageTest = WizardFixture;

TEST_F(ScriptListPageTest, ShowsEachScriptWithItsSize) {
    // "" gives 0 bytes and "PROMPT 12345\n" gives 13 (6 + 1 + 5 + 1). s3.sql is then removed, so
    // it stays in the list but shows "not found".
    WriteScripts({"", "PROMPT 12345\n", "x"});
    std::filesystem::remove(m_folder.Path() + "s3.sql");
    InstallClient();
    OpenWizard();

    auto* list = Page(1).GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    ASSERT_EQ(list->topLevelItemCount(), 3);
    const QString folder = QString::fromStdString(m_folder.Path());
    const QString expected[3][2] = {{folder + "s1.sql", "0 bytes"},
                                    {folder + "s2.sql", "13 bytes"},
                                    {folder + "s3.sql", "not found"}};
    for (int row = 0; row < 3; ++row) {
        EXPECT_EQ(list->topLevelItem(row)->text(0), expected[row][0]);
        EXPECT_EQ(list->topLevelItem(row)->text(1), expected[row][1]);
    }
    // The missing script still counts among the three loaded scripts.
    EXPECT_EQ(m_app.m_pScripts->size(), 3u);
    EXPECT_EQ(list->headerItem()->text(0), "Script");
    EXPECT_EQ(list->headerItem()->text(1), "Size");
    // Column 0 takes the list's inner width less 118 and column 1 a fixed 100. The diagnostics
    // list's one column is its page's width less 25.
    EXPECT_EQ(list->columnWidth(0), list->contentsRect().width() - 118);
    EXPECT_EQ(list->columnWidth(1), 100);

    auto* diagnostics = DiagnosticsList();
    EXPECT_EQ(diagnostics->columnCount(), 1);
    EXPECT_EQ(diagnostics->headerItem()->text(0), "Message");
    EXPECT_EQ(diagnostics->columnWidth(0), Page(2).width() - 25);
}

// Without COMMIT_ALL.bat the list is empty but still has both columns.
TEST_F(ScriptListPageTest, EmptyWithoutMasterBatchFile) {
    InstallClient();
    OpenWizard();
    auto* list = Page(1).GetDlgItemAs<QTreeWidget>(IDC_LIST_SCRIPTS);
    EXPECT_EQ(list->topLevelItemCount(), 0);
    EXPECT_EQ(list->columnCount(), 2);
}

TEST(ScriptSizeText, SizesBeyondFourGigabytes) {
    ScratchFolder folder;
    const std::string path = folder.Write("big.sql", "");
    // Sparse: no disk space is taken.
    std::filesystem::resize_file(path, 5368709120ULL);
    EXPECT_EQ(ScriptSizeText(path), "5368709120 bytes");
}

TEST(ScriptSizeText, NotFoundForWhatCantBeRead) {
    ScratchFolder folder;
    EXPECT_EQ(ScriptSizeText(folder.Path() + "missing.sql"), "not found");
    // An entry that names the folder itself.
    EXPECT_EQ(ScriptSizeText(folder.Path()), "not found");
}

// A called batch file that can't be read is named before anything runs, and the load goes
// on only when the user says so; No ends the wizard before it is shown.
TEST_F(ScriptListPageTest, ACalledBatchFileThatCannotBeReadNeedsTheUsersWord) {
    // Each pass presets the answer to the question. No must end the wizard, and Yes must load what
    // could be read.
    struct Case {
        const char* name;
        int answer;
        bool goesOn;
    };
    WriteScripts({"PROMPT one\nexit\n"});
    // Blanks between a name and its arguments are no part of the name.
    m_folder.Write("COMMIT_ALL.bat", "call part1.bat  %1 %2 %3 %4\r\ncall gone.bat %1\r\n");
    InstallClient();
    // The same folder is used twice. m_messages is cleared at the start and the dialog and scripts
    // are reset at the end, so each pass opens fresh.
    for (const Case& c : {Case{"no", IDNO, false}, Case{"yes", IDYES, true}}) {
        SCOPED_TRACE(c.name);
        m_messages.Clear();
        m_messages.Answer(c.answer);
        CplusrunDlg& dlg = OpenWizard();

        ASSERT_EQ(m_messages.Boxes().size(), 1u);
        const auto box = m_messages.Boxes()[0];
        // Only gone.bat is named; part1.bat is read even with two blanks before its arguments.
        EXPECT_EQ(box.text, QString::fromStdString(
                                "These batch files named by COMMIT_ALL.bat could not be read, so "
                                "the scripts they name would not run:\n\n" +
                                m_folder.Path() +
                                "gone.bat (does not exist)\n\nLoad the other "
                                "scripts anyway?"));
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        // With No as the default, going on with a partial list takes the user's explicit Yes.
        EXPECT_EQ(box.defaultAnswer, IDNO);
        // The scripts from readable files are already loaded when the question is asked, whatever
        // the answer.
        EXPECT_EQ(m_app.m_pScripts->size(), 1u);
        if (c.goesOn) {
            RunToTheEnd();
            EXPECT_EQ(DiagnosticsRows().back(), "Completed: 1 script ran");
        } else {
            EXPECT_EQ(dlg.exec(), IDCANCEL);
            // No ends the wizard before the log is created, so plusrun.log does not exist.
            EXPECT_FALSE(std::filesystem::exists(m_folder.Path() + "plusrun.log"));
        }
        m_pDlg.reset();
        m_app.m_pScripts.reset();
    }
}

} // namespace
