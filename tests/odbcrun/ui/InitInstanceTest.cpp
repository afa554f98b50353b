/*
 * Tests the application's start-up, which reads a script list (or a single script) named on the
 * command line and then shows the wizard. Each test queues its answers to message boxes and file
 * dialogs through ScriptedMessages and ScriptedFileDialogs before calling Start. Start hands the
 * wizard to a ModalDriver, which records what the script list page shows and then cancels it. The
 * assertions check the messages raised, the dialogs opened, whether the wizard appeared, and the
 * list file, folder and entries the app kept. Every test expects InitInstance to return false,
 * whether or not the wizard was shown.
 */
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/ui/OdbcRunApp.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "tests/odbcrun/ui/UiTestSupport.h"

#include <sys/stat.h>

using namespace odbcrun;
using namespace wizard;

namespace {

// Asked when the command line names no list that can be found: No ends start-up without the
// wizard, Yes opens a file dialog.
const QString kAsk = QStringLiteral(
    "List of files does not specified or could not found!\nDo you wish to select it manually?");
// Shown for a path that is not absolute; the list is still read afterwards.
const QString kNotFull = QStringLiteral("File name should contain full path.");

class InitInstanceTest : public ::testing::Test {
protected:
    // Run before and after each test so that state start-up leaves behind cannot reach the next
    // test.
    void SetUp() override { ResetRunGlobals(); }
    void TearDown() override { ResetRunGlobals(); }

    // Runs start-up with commandLine; the wizard, when it appears, is cancelled after its
    // script list page has been looked at.
    bool Start(const std::u16string& commandLine) {
        // The handler runs only if a modal wizard actually appears, so m_bWizardShown stays false
        // when start-up ends before showing it.
        ModalDriver driver;
        driver.Then([this](QWidget* widget) {
            auto* wizard = dynamic_cast<COdbcRunDlg*>(widget);
            ASSERT_NE(wizard, nullptr);
            m_bWizardShown = true;
            // Page 2 holds the script list; the row count and the first row's name and size
            // columns are captured here, while the wizard is still open.
            QTreeWidget* list =
                static_cast<COdbcRunPageScripts&>(*wizard->m_pPages[2]).m_listScripts;
            m_nRowsShown = list->topLevelItemCount();
            if (m_nRowsShown > 0) {
                m_strFirstRow = list->topLevelItem(0)->text(0);
                m_strFirstSize = list->topLevelItem(0)->text(1);
            }
            Click(*wizard, IDCANCEL);
        });
        return m_app.InitInstance(commandLine);
    }

    COdbcRunApp m_app;
    ScriptedMessages m_messages;
    ScriptedFileDialogs m_files;
    ScriptFolder m_folder;
    bool m_bWizardShown = false;
    // -1 means no wizard was seen, so the row count was never read.
    int m_nRowsShown = -1;
    QString m_strFirstRow;
    QString m_strFirstSize;
};

TEST_F(InitInstanceTest, AQuotedFullPathIsLoadedWithoutAWarning) {
    // The empty line between the two names gives no row: two entries are expected, and the script
    // folder becomes the list's folder.
    const std::string list = m_folder.Write("scripts.txt", "a.sql\n\nt1.bcp\n");
    EXPECT_FALSE(Start(u"\"" + FromUtf8(list) + u"\""));
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_TRUE(m_bWizardShown);
    EXPECT_EQ(m_nRowsShown, 2);
    EXPECT_EQ(m_app.m_strListFile, FromUtf8(list));
    EXPECT_EQ(m_app.m_strScriptDir, m_folder.Dir());
    EXPECT_EQ(m_app.m_arrScripts, (std::vector<std::u16string>{u"a.sql", u"t1.bcp"}));
}

TEST_F(InitInstanceTest, ABlankInsideTheQuotesStaysPartOfThePath) {
    const std::string list = m_folder.Write("my scripts.txt", "a.sql\n");
    const std::string quoted = "\"" + list + "\"";
    // Splitting at the blank gives two arguments, the first opening the quote and the second
    // closing it; the rejoined command line must still name one path.
    const std::string first = quoted.substr(0, quoted.find(' '));
    const std::string second = quoted.substr(quoted.find(' ') + 1);
    const char* argv[] = {"odbcrun", first.c_str(), second.c_str()};
    EXPECT_FALSE(Start(JoinCommandLine(3, argv)));
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_EQ(m_app.m_strListFile, FromUtf8(list));
}

// A list file in a folder named by an old system, not in UTF-8, naming a script the same
// way: both are found by their bytes, and the script list page shows the name readably.
TEST_F(InitInstanceTest, NamesThatAreNotUtf8AreFoundByTheirBytes) {
    // The folder and script names hold a byte that is not valid UTF-8 on its own, so lookup must
    // go by the raw bytes.
    m_folder.Write("donn\xE9"
                   "es/caf\xE9.sql",
                   "select 1");
    const std::string list = m_folder.Write("donn\xE9"
                                            "es/scripts.txt",
                                            "caf\xE9.sql\n");
    const char* argv[] = {"odbcrun", list.c_str()};
    EXPECT_FALSE(Start(JoinCommandLine(2, argv)));
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_EQ(m_nRowsShown, 1);
    ASSERT_EQ(m_app.m_arrScripts.size(), 1u);
    EXPECT_EQ(NativePath(ResolveEntryPath(m_app, m_app.m_arrScripts[0])),
              m_folder.File("donn\xE9"
                            "es/caf\xE9.sql"));
    EXPECT_EQ(m_strFirstRow, QStringLiteral("caf\u00e9.sql"));
    // "select 1" is eight bytes long.
    EXPECT_EQ(m_strFirstSize, QStringLiteral("8 bytes"));
}

TEST_F(InitInstanceTest, ARelativePathIsWarnedAboutAndStillRead) {
    m_folder.Write("scripts.txt", "a.sql\n");
    const std::filesystem::path before = std::filesystem::current_path();
    // The working directory is changed so the relative name resolves, and it is restored before
    // any expectation can fail.
    std::filesystem::current_path(m_folder.Folder());
    const bool result = Start(u"scripts.txt");
    std::filesystem::current_path(before);

    EXPECT_FALSE(result);
    ASSERT_EQ(m_messages.Boxes().size(), 1u);
    const ScriptedMessages::Box box = m_messages.Boxes()[0];
    EXPECT_EQ(box.text, kNotFull);
    EXPECT_EQ(box.caption, QStringLiteral("Warning!"));
    EXPECT_EQ(box.icon, MessageIcon::None);
    EXPECT_EQ(box.buttons, MessageButtons::Ok);
    EXPECT_EQ(box.owner, nullptr);
    EXPECT_TRUE(m_bWizardShown);
    // A relative list leaves the script folder empty.
    EXPECT_EQ(m_app.m_strScriptDir, u"");
    EXPECT_EQ(m_app.m_arrScripts, std::vector<std::u16string>{u"a.sql"});
}

TEST_F(InitInstanceTest, NoListAskedForAndNoEndsWithoutTheWizard) {
    // Empty, empty quotes, a missing file, and a quoted existing list followed by a blank: each is
    // treated as no list and asked about.
    for (const std::u16string& commandLine :
         {std::u16string(), std::u16string(u"\"\""), FromUtf8(m_folder.File("none.txt")),
          u"\"" + FromUtf8(m_folder.File("scripts.txt")) + u"\" "}) {
        // Rewritten on every pass so the file exists when the fourth command line is tried.
        m_folder.Write("scripts.txt", "a.sql\n");
        m_messages.Clear();
        // No is queued, so the file dialog must never open.
        m_messages.Answer(IDNO);
        EXPECT_FALSE(Start(commandLine));
        EXPECT_FALSE(m_bWizardShown);
        ASSERT_EQ(m_messages.Boxes().size(), 1u) << ToUtf8(commandLine);
        const ScriptedMessages::Box box = m_messages.Boxes()[0];
        EXPECT_EQ(box.text, kAsk);
        EXPECT_EQ(box.caption, QStringLiteral("Warning!"));
        EXPECT_EQ(box.icon, MessageIcon::Question);
        EXPECT_EQ(box.buttons, MessageButtons::YesNo);
        EXPECT_TRUE(m_files.Dialogs().empty());
    }
}

TEST_F(InitInstanceTest, TheChosenFileIsTestedAgainUntilItExists) {
    const std::string list = m_folder.Write("scripts.txt", "a.sql\nb.sql\n");
    // The first chosen file does not exist, so the question is asked again, and the second choice
    // is the real two-entry list.
    m_messages.Answer(IDYES);
    m_files.Choose(QString::fromStdString(m_folder.File("typo.txt")));
    m_messages.Answer(IDYES);
    m_files.Choose(QString::fromStdString(list));

    EXPECT_FALSE(Start(u""));

    EXPECT_EQ(m_messages.Texts(), (QStringList{kAsk, kAsk}));
    ASSERT_EQ(m_files.Dialogs().size(), 2u);
    const FileDialogSpec& dialog = m_files.Dialogs()[0];
    EXPECT_FALSE(dialog.save);
    EXPECT_EQ(dialog.owner, nullptr);
    EXPECT_EQ(dialog.initialName, QStringLiteral("scripts.txt"));
    EXPECT_EQ(dialog.defaultExt, QString());
    EXPECT_EQ(dialog.filter,
              QStringLiteral(
                  "Script lists (*.txt)|*.txt|SQL script (*.sql)|*.sql|All Files (*.*)|*.*||"));
    EXPECT_TRUE(m_bWizardShown);
    EXPECT_EQ(m_nRowsShown, 2);
}

TEST_F(InitInstanceTest, ACancelledFileDialogEndsWithoutTheWizard) {
    m_messages.Answer(IDYES);
    m_files.Cancel();
    EXPECT_FALSE(Start(u""));
    EXPECT_FALSE(m_bWizardShown);
    EXPECT_EQ(m_files.Dialogs().size(), 1u);
}

// A folder counts as existing but holds no entries, and no message is raised.
TEST_F(InitInstanceTest, AFolderPassesTheTestAndGivesAnEmptyList) {
    EXPECT_FALSE(Start(FromUtf8(m_folder.Folder())));
    EXPECT_TRUE(m_messages.Boxes().empty());
    EXPECT_TRUE(m_bWizardShown);
    EXPECT_EQ(m_nRowsShown, 0);
}

// A FIFO as the list would block the start for ever: it is not read, and the user is told.
TEST_F(InitInstanceTest, AFifoIsNotReadAndSaysWhy) {
    const std::string fifo = m_folder.File("scripts.txt");
    // Reading this pipe with no writer would block, so start-up must detect it without opening it
    // for reading.
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    EXPECT_FALSE(Start(FromUtf8(fifo)));
    EXPECT_EQ(m_messages.Texts(), QStringList{QString::fromStdString(
                                      fifo + " is a FIFO (named pipe), not a regular "
                                             "file.\nThe wizard starts without scripts.")});
    EXPECT_TRUE(m_bWizardShown);
    EXPECT_EQ(m_nRowsShown, 0);
}

// A script with an upper-case .SQL extension becomes the only entry, kept as its full path.
TEST_F(InitInstanceTest, ASqlFileIsTheOnlyEntry) {
    const std::string script = m_folder.Write("Load.SQL", "select 1\n");
    EXPECT_FALSE(Start(FromUtf8(script)));
    EXPECT_EQ(m_app.m_arrScripts, std::vector<std::u16string>{FromUtf8(script)});
    EXPECT_EQ(m_nRowsShown, 1);
}

} // namespace
