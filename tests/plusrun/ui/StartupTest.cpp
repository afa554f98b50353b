/*
 * Tests how the program starts. LocateScriptDir finds the script folder from the command line, or
 * else asks with a Yes/No box and a file dialog. ConfirmMasterBatch looks for the master batch.
 * InitInstance shows the wizard on the folder, and ExitInstance frees the script list. Message
 * boxes and file dialogs are scripted and recorded by m_messages and m_files, so each test queues
 * its answers before the call and checks what was shown afterwards. Tests of InitInstance give a
 * ModalDriver a callback that acts on the modal wizard and ends it.
 */
#include "plusrun/ui/Resource.h"
#include "tests/plusrun/ui/WizardFixture.h"
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/support/gui/ScriptedFileDialogs.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <filesystem>
#include <gtest/gtest.h>

using namespace plusrun;
using namespace wizard;

namespace {

class StartupTest : public WizardFixture {
protected:
    // Empties the folder and script list the fixture set up, so LocateScriptDir starts from
    // nothing, as at launch.
    StartupTest() {
        m_app.m_strScriptDir.clear();
        m_app.m_pScripts.reset();
    }
    // Takes the queued file-dialog answers (Choose, Cancel) and records every dialog shown.
    ScriptedFileDialogs m_files;
};

// A command line and the script folder LocateScriptDir is expected to derive from it.
struct CommandLineCase {
    const char* commandLine;
    const char* scriptDir;
};

// Lets gtest name a failing case by its command line.
void PrintTo(const CommandLineCase& c, std::ostream* os) {
    *os << c.commandLine;
}

class CommandLineTest : public StartupTest,
                        public ::testing::WithParamInterface<CommandLineCase> {};

// A folder on the command line is taken without any box or dialog, and no batch file is recorded.
TEST_P(CommandLineTest, FolderFromTheCommandLine) {
    m_app.m_lpCmdLine = GetParam().commandLine;
    EXPECT_TRUE(m_app.LocateScriptDir());
    EXPECT_EQ(m_app.m_strScriptDir, GetParam().scriptDir);
    EXPECT_EQ(m_app.m_strBatchFile, "");
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_TRUE(m_files.Dialogs().empty());
}

// The last case shows that a space stays part of the path; no splitting on blanks happens.
INSTANTIATE_TEST_SUITE_P(
    Folders, CommandLineTest,
    ::testing::Values(CommandLineCase{"/data/out/", "/data/out/"},
                      // A folder without its separator gets one: it is a plain prefix.
                      CommandLineCase{"/data/out", "/data/out/"},
                      CommandLineCase{"/data/my out", "/data/my out/"}));

// The scripts after the first run in the client folder: a relative folder is made full
// before anything runs, or they would not be found there.
TEST_F(StartupTest, RelativeFolderIsMadeFull) {
    // Read first, because a relative folder is resolved against the working directory.
    const std::string here = std::filesystem::current_path().string();
    m_app.m_lpCmdLine = "out";
    EXPECT_TRUE(m_app.LocateScriptDir());
    EXPECT_EQ(m_app.m_strScriptDir, here + "/out/");
    // Quotes are part of the name, as the whole command line is.
    m_app.m_lpCmdLine = "\"/data/my out/\"";
    EXPECT_TRUE(m_app.LocateScriptDir());
    // With here "/home/t", the quoted line gives "/home/t/\"/data/my out/\"/". The leading quote
    // makes it relative, so it is appended to the working directory with its quotes kept.
    EXPECT_EQ(m_app.m_strScriptDir, here + "/\"/data/my out/\"/");
}

TEST_F(StartupTest, NoAndTheProgramEnds) {
    // No refuses to choose the batch by hand, so LocateScriptDir returns false and no file dialog
    // appears.
    m_messages.Answer(IDNO);
    EXPECT_FALSE(m_app.LocateScriptDir());
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    EXPECT_EQ(boxes[0].text, "COMMIT_ALL.bat does not specified or could not found!\nDo you wish "
                             "to select it manually?");
    EXPECT_EQ(boxes[0].caption, "Warning!");
    EXPECT_EQ(boxes[0].icon, MessageIcon::Question);
    EXPECT_EQ(boxes[0].buttons, MessageButtons::YesNo);
    // No owner: the box comes before any window exists.
    EXPECT_EQ(boxes[0].owner, nullptr);
    EXPECT_TRUE(m_files.Dialogs().empty());
}

TEST_F(StartupTest, CancelledFileDialogEndsTheProgram) {
    m_messages.Answer(IDYES);
    // A cancelled dialog ends the search with false and leaves the folder empty.
    m_files.Cancel();
    EXPECT_FALSE(m_app.LocateScriptDir());
    ASSERT_EQ(m_files.Dialogs().size(), 1u);
    const FileDialogSpec& dialog = m_files.Dialogs()[0];
    EXPECT_EQ(dialog.filter, "Command bat-file (COMMIT_ALL.bat)|COMMIT_ALL.bat|");
    EXPECT_FALSE(dialog.save);
    EXPECT_EQ(dialog.defaultExt, "");
    EXPECT_EQ(dialog.initialName, "");
    EXPECT_EQ(dialog.owner, nullptr);
    EXPECT_EQ(m_app.m_strScriptDir, "");
}

TEST_F(StartupTest, AskedAgainUntilAnExistingFileIsChosen) {
    // Write returns the full path of the file it made, reused below as the expected batch file.
    const std::string batch = m_folder.Write("COMMIT_ALL.bat", "");
    m_messages.Answer(IDYES);
    // The first choice names a missing file, so the dialog is shown again; the second, existing
    // file is accepted, which makes two dialogs in all.
    m_files.Choose(QString::fromStdString(m_folder.Path() + "COMMIT_ALL.bak"));
    m_files.Choose(QString::fromStdString(batch));
    EXPECT_TRUE(m_app.LocateScriptDir());
    EXPECT_EQ(m_files.Dialogs().size(), 2u);
    EXPECT_EQ(m_app.m_strBatchFile, batch);
    EXPECT_EQ(m_app.m_strScriptDir, m_folder.Path());
}

TEST_F(StartupTest, AnyExistingFileGivesItsFolder) {
    // The file's name doesn't matter: its folder, with a trailing separator, becomes the script
    // folder and the file the batch file.
    const std::string other = m_folder.Write("sub/other.txt", "");
    m_messages.Answer(IDYES);
    m_files.Choose(QString::fromStdString(other));
    EXPECT_TRUE(m_app.LocateScriptDir());
    EXPECT_EQ(m_app.m_strScriptDir, m_folder.Path() + "sub/");
    EXPECT_EQ(m_app.m_strBatchFile, other);
}

TEST_F(StartupTest, InitInstanceShowsTheWizardOnTheFolder) {
    WriteScripts({"exit\n"});
    InstallClient();
    m_app.m_lpCmdLine = m_folder.Path();
    // The callback runs once the wizard is up modally; Pending counts callbacks that never ran.
    ModalDriver driver;
    QString title;
    bool bMainWindow = false;
    int rows = -1;
    driver.Then([&](QWidget* dialog) {
        title = dialog->windowTitle();
        // Inside the run, the wizard is already the app's main window and the script list holds
        // the one script.
        bMainWindow = m_app.m_pMainWnd == dialog;
        rows = static_cast<int>(m_app.m_pScripts->size());
        // Cancel on the first page ends the wizard, so InitInstance returns false.
        static_cast<CplusrunDlg*>(dialog)->GetDlgItemAs<QAbstractButton>(IDC_CANCEL_RUN)->click();
    });

    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(title, "Oracle Database Creation Wizard");
    EXPECT_TRUE(bMainWindow);
    EXPECT_EQ(rows, 1);
    // After the wizard the main-window pointer is reset, and ExitInstance then releases the script
    // list.
    EXPECT_EQ(m_app.m_pMainWnd, nullptr);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_EQ(m_app.ExitInstance(), 0);
    EXPECT_EQ(m_app.m_pScripts, nullptr);
}

TEST_F(StartupTest, InitInstanceRunsAFolderEndToEnd) {
    WriteScripts({"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    InstallClient();
    // The folder as given on a command line, without its separator.
    std::string folder = m_folder.Path();
    // Drops the trailing separator so the folder is given as typed; LocateScriptDir must add it
    // back.
    folder.pop_back();
    m_app.m_lpCmdLine = folder;
    ModalDriver driver;
    QStringList rows;
    driver.Then([&](QWidget* dialog) {
        auto* dlg = static_cast<CplusrunDlg*>(dialog);
        // Names a database, then goes through the list page into the run and reads the rows before
        // Finish closes the wizard.
        dlg->m_pPages[0]->SetDlgItemText(IDC_EDIT_DATABASE, "ORCL");
        ::Navigate(*dlg, IDC_WIZ_NEXT);
        ::Navigate(*dlg, IDC_WIZ_NEXT);
        rows = DiagnosticsRowsOf(*dlg);
        dlg->GetDlgItemAs<QAbstractButton>(IDC_WIZ_FINISH)->click();
    });

    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(driver.Pending(), 0u);
    EXPECT_EQ(rows, QStringList({"one", "", "two", "", "three", "------",
                                 "Log-file saved to : " + QString::fromStdString(m_folder.Path()) +
                                     "plusrun.log",
                                 "Completed: 3 scripts ran"}));
    EXPECT_EQ(LogEntries(), std::vector<std::string>(
                                {"one\n", "two\n", "three\n", "Completed: 3 scripts ran\n"}));
    EXPECT_TRUE(m_messages.Boxes().empty());
}

TEST_F(StartupTest, InitInstanceRunsARelativeFolderEndToEnd) {
    WriteScripts({"PROMPT one\nexit\n", "PROMPT two\nexit\n", "PROMPT three\nexit\n"});
    InstallClient();
    const auto before = std::filesystem::current_path();
    // Moves to the parent folder so the bare folder name works as a relative path; the old working
    // directory is restored right after InitInstance.
    std::filesystem::current_path(std::filesystem::path(m_folder.Folder()).parent_path());
    m_app.m_lpCmdLine = std::filesystem::path(m_folder.Folder()).filename().string();
    ModalDriver driver;
    QStringList rows;
    driver.Then([&](QWidget* dialog) {
        auto* dlg = static_cast<CplusrunDlg*>(dialog);
        ::Navigate(*dlg, IDC_WIZ_NEXT);
        ::Navigate(*dlg, IDC_WIZ_NEXT);
        rows = DiagnosticsRowsOf(*dlg);
        dlg->GetDlgItemAs<QAbstractButton>(IDC_WIZ_FINISH)->click();
    });
    EXPECT_FALSE(m_app.InitInstance());
    std::filesystem::current_path(before);
    EXPECT_EQ(rows, QStringList({"one", "", "two", "", "three", "------",
                                 "Log-file saved to : " + QString::fromStdString(m_folder.Path()) +
                                     "plusrun.log",
                                 "Completed: 3 scripts ran"}));
}

TEST_F(StartupTest, InitInstanceWithoutAFolderShowsNoWizard) {
    m_messages.Answer(IDNO);
    ModalDriver driver;
    driver.Then([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(m_app.InitInstance());
    // The callback never ran: No at the first box means no wizard is shown and no script list is
    // built.
    EXPECT_EQ(driver.Pending(), 1u);
    EXPECT_EQ(m_app.m_pScripts, nullptr);
}

TEST_F(StartupTest, FolderWithoutTheMasterBatchSaysSoBeforeTheWizard) {
    m_folder.Write("s1.sql", "exit\n");
    InstallClient();
    m_app.m_lpCmdLine = m_folder.Path();
    m_messages.Answer(IDNO);
    ModalDriver driver;
    driver.Then([](QWidget* dialog) { dialog->close(); });
    EXPECT_FALSE(m_app.InitInstance());
    // Here too the callback stays pending, so the missing master batch is reported before any
    // wizard appears.
    EXPECT_EQ(driver.Pending(), 1u) << "the wizard was shown";
    const auto boxes = m_messages.Boxes();
    ASSERT_EQ(boxes.size(), 1u);
    // The message names the folder that was searched, unlike the box shown when no folder is
    // given.
    EXPECT_EQ(boxes[0].text.toStdString(), "COMMIT_ALL.bat was not found in the folder\n" +
                                               m_folder.Path() +
                                               "\nDo you wish to select it manually?");
    EXPECT_EQ(boxes[0].buttons, MessageButtons::YesNo);
    EXPECT_EQ(boxes[0].caption, "Warning!");
    EXPECT_TRUE(m_files.Dialogs().empty());
}

TEST_F(StartupTest, MasterBatchChosenInstead) {
    InstallClient();
    // The folder given has none; the one chosen has it in upper case.
    m_app.m_lpCmdLine = m_folder.Path() + "empty";
    std::filesystem::create_directories(m_folder.Path() + "empty");
    m_folder.Write("out/COMMIT_ALL.BAT", "call part1.bat %1 %2 %3 %4\r\n");
    m_folder.Write("out/part1.bat", "sqlplus %1/%2@%3 %4 @s1.sql\r\n");
    m_folder.Write("out/s1.sql", "exit\n");
    m_messages.Answer(IDYES);
    m_files.Choose(QString::fromStdString(m_folder.Path() + "out/COMMIT_ALL.BAT"));
    ModalDriver driver;
    std::size_t scripts = 0;
    driver.Then([&](QWidget* dialog) {
        scripts = m_app.m_pScripts->size();
        dialog->close();
    });
    EXPECT_FALSE(m_app.InitInstance());
    EXPECT_EQ(driver.Pending(), 0u);
    // The chosen file's folder replaces the one from the command line, and its one script reaches
    // the list.
    EXPECT_EQ(m_app.m_strScriptDir, m_folder.Path() + "out/");
    EXPECT_EQ(scripts, 1u);
    EXPECT_EQ(m_messages.Boxes().size(), 1u);
    EXPECT_EQ(m_files.Dialogs().size(), 1u);
}

TEST_F(StartupTest, MasterBatchInAnyLetterCaseIsFound) {
    m_folder.Write("commit_all.BAT", "");
    // ConfirmMasterBatch matches the name in any letter case, as with "commit_all.BAT" here.
    m_app.m_strScriptDir = m_folder.Path();
    EXPECT_TRUE(m_app.ConfirmMasterBatch());
    EXPECT_TRUE(m_messages.Boxes().empty());
}

} // namespace
