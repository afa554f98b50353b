#include "plusrun/core/MasterBatch.h"

#include "plusrun/core/FolderLookup.h"

#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <sys/stat.h>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

class MasterBatchTest : public ::testing::Test {
protected:
    // Parses the folder and returns the list with the folder prefix taken off each entry.
    std::vector<std::string> Parse() {
        std::vector<std::string> scripts;
        m_bOpened = ParseMasterBatch(m_folder.Path(), scripts, DiskFolders());
        for (std::string& script : scripts) {
            EXPECT_EQ(script.rfind(m_folder.Path(), 0), 0u) << script;
            script.erase(0, m_folder.Path().size());
        }
        return scripts;
    }

    ScratchFolder m_folder;
    bool m_bOpened = false;
};

TEST_F(MasterBatchTest, FollowsCallLinesInOrderAndRepeatsThem) {
    m_folder.Write("COMMIT_ALL.bat", "@echo off\r\n"
                                     "call part1.bat %1 %2 %3 %4\r\n"
                                     "rem call part9.bat %1\r\n"
                                     "call part2.bat %1 %2 %3 %4\r\n"
                                     "call part1.bat %1 %2 %3 %4\r\n");
    m_folder.Write("part1.bat", "sqlplus %1/%2@%3 %4 @tables.sql\r\n"
                                "sqlplus %1/%2@%3 %4 @data.sql\r\n");
    m_folder.Write("part2.bat", "x %4 @sub\\index.sql");
    EXPECT_THAT(Parse(),
                ElementsAre("tables.sql", "data.sql", "sub/index.sql", "tables.sql", "data.sql"));
    EXPECT_TRUE(m_bOpened);
}

// Each master line, with the called file "b.bat" or "b.ba" holding one script line.
struct MasterLineCase {
    const char* line;
    bool bFollowed;
};

TEST_F(MasterBatchTest, OnlyLowerCaseCallAtTheFirstCharacterCounts) {
    const MasterLineCase cases[] = {
        {"call b.bat %1", true},      {"CALL b.bat %1", false},  {"Call b.bat %1", false},
        {" call b.bat %1", false},    {"call\tb.bat %1", false}, {"\tcall b.bat %1", false},
        {"call b.bat", false},        // no "%": the name is cut to nothing
        {"call b.bat%1", false},      // the character before "%" goes: "b.ba"
        {"x %4 @b.bat %1", false},    // a script line means nothing here
        {"call \"b.bat\" %1", false}, // the quotes stay in the name
    };
    m_folder.Write("b.bat", "x %4 @s.sql\n");
    for (const MasterLineCase& c : cases) {
        m_folder.Write("COMMIT_ALL.bat", c.line);
        if (c.bFollowed)
            EXPECT_THAT(Parse(), ElementsAre("s.sql")) << c.line;
        else
            EXPECT_THAT(Parse(), IsEmpty()) << c.line;
    }
}

// The blanks between the name and its arguments are no part of the name, however many.
TEST_F(MasterBatchTest, NameIsCutOneCharacterBeforeThePercentLessTheBlanks) {
    m_folder.Write("b.ba", "x %4 @short.sql\n");
    m_folder.Write("b.bat", "x %4 @named.sql\n");
#ifdef _WIN32
    // Windows holds no name that ends in a blank or holds a quote.
    m_folder.Write("COMMIT_ALL.bat", "call b.bat%1\ncall b.bat  %1\ncall b.bat \t  %1 %2\n");
    EXPECT_THAT(Parse(), ElementsAre("short.sql", "named.sql", "named.sql"));
#else
    m_folder.Write("b.bat ", "x %4 @blank.sql\n");
    m_folder.Write("\"q.bat\"", "x %4 @quoted.sql\n");
    m_folder.Write("COMMIT_ALL.bat", "call b.bat%1\ncall b.bat  %1\ncall b.bat \t  %1 %2\n"
                                     "call \"q.bat\" %1\n");
    EXPECT_THAT(Parse(), ElementsAre("short.sql", "named.sql", "named.sql", "quoted.sql"));
#endif
}

// "No scripts to execute" says which file was read and why it gave no script.
TEST_F(MasterBatchTest, NoScriptsReasonNamesTheFileAndWhy) {
    const std::string master = m_folder.Path() + "COMMIT_ALL.bat";
    struct Case {
        const char* name;
        const char* master; // nullptr: no master batch file
        std::string reason;
    };
    const Case cases[] = {
        {"missing", nullptr, master + " does not exist"},
        {"sqlplus lines of its own",
         "sqlplus %1/%2@%3 @tables.sql\r\nsqlplus %1/%2@%3 @data.sql\r\n",
         master + " calls no batch file: scripts are taken from the batch files it calls (lines "
                  "\"call NAME.bat %1 ...\")"},
        {"empty", "",
         master + " calls no batch file: scripts are taken from the batch files it "
                  "calls (lines \"call NAME.bat %1 ...\")"},
        {"only unreadable calls", "call gone.bat %1\n",
         "no batch file that " + master + " calls could be read (" + m_folder.Path() +
             "gone.bat does not exist)"},
        {"calls naming no script", "call empty.bat %1\n",
         "the batch files that " + master + " calls name no script (lines \"... %4 @NAME.sql\")"},
    };
    m_folder.Write("empty.bat", "rem nothing here\r\n");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        std::filesystem::remove(master);
        if (c.master)
            m_folder.Write("COMMIT_ALL.bat", c.master);
        EXPECT_EQ(NoScriptsReason(m_folder.Path(), DiskFolders()), c.reason);
        EXPECT_THAT(Parse(), IsEmpty());
    }
}

TEST_F(MasterBatchTest, ScriptLinesNeedTheMarkAfterTheFirstCharacter) {
    m_folder.Write("COMMIT_ALL.bat", "call b.bat %1\n");
    m_folder.Write("b.bat", "%4 @first.sql\n"
                            "x %4 @\n"
                            "x %4 @a.sql %4 @b.sql\n"
                            "x %4 @C:\\t1.sql\n"
                            "x %4@no-blank.sql\n"
                            "call c.bat %1\n"
                            "\n"
                            "x %4 @ trailing \r\n"
                            "x %4 @lone-cr\rkept\n"
                            "x %4 @last-without-line-end");
    m_folder.Write("c.bat", "x %4 @nested.sql\n");
    EXPECT_THAT(Parse(), ElementsAre("", "a.sql %4 @b.sql", "C:/t1.sql", " trailing",
                                     "lone-cr\rkept", "last-without-line-end"));
}

TEST_F(MasterBatchTest, MissingFilesAddNothing) {
    EXPECT_THAT(Parse(), IsEmpty());
    EXPECT_FALSE(m_bOpened);

    m_folder.Write("COMMIT_ALL.bat", "call missing.bat %1\ncall b.bat %1\ncall sub\\gone.bat %1\n");
    m_folder.Write("b.bat", "x %4 @s.sql\n");
    EXPECT_THAT(Parse(), ElementsAre("s.sql"));
    EXPECT_TRUE(m_bOpened);
    // The caller may ask which ones could not be opened.
    std::vector<std::string> scripts;
    std::vector<std::string> unopened;
    EXPECT_TRUE(ParseMasterBatch(m_folder.Path(), scripts, DiskFolders(), &unopened));
    EXPECT_THAT(unopened,
                ElementsAre(m_folder.Path() + "missing.bat", m_folder.Path() + "sub/gone.bat"));

    m_folder.Write("COMMIT_ALL.bat", "");
    EXPECT_THAT(Parse(), IsEmpty());
    EXPECT_TRUE(m_bOpened);
}

TEST_F(MasterBatchTest, CalledBatchResultSaysWhetherItOpened) {
    std::vector<std::string> scripts;
    const DiskFolders disk;
    EXPECT_FALSE(ParseCalledBatch(m_folder.Path() + "missing.bat", m_folder.Path(), scripts, disk));
    EXPECT_FALSE(ParseCalledBatch(m_folder.Path(), m_folder.Path(), scripts, disk));
    const std::string path = m_folder.Write("b.bat", "x %4 @s.sql\n");
    EXPECT_TRUE(ParseCalledBatch(path, "D:\\out\\", scripts, disk));
    EXPECT_THAT(scripts, ElementsAre("D:\\out\\s.sql"));
}

// A huge line costs no more than the limit. One that might name a script makes its batch
// file unread, and so reported, rather than skipped without a word or cut into another name.
TEST_F(MasterBatchTest, BinaryGarbageAndHugeLinesAreReadWithoutLoss) {
    std::string garbage;
    for (int i = 0; i < 1 << 16; ++i)
        garbage += static_cast<char>((i * 7919) % 256);
    const std::string huge(4 << 20, 'h');
    m_folder.Write("COMMIT_ALL.bat", garbage + "\ncall b.bat %1\n" + huge +
                                         std::string("\ncall g\0.bat %1\ncall h.bat %1\n", 29) +
                                         garbage);
    m_folder.Write("b.bat", garbage + "\n" + std::string("x %4 @n\0ul\n", 11));
    m_folder.Write("h.bat", "x %4 @a.sql\nx %4 @" + huge + "\n");
    m_folder.Write("g", "x %4 @wrong.sql\n");
    std::vector<std::string> scripts;
    std::vector<std::string> unopened;
    EXPECT_TRUE(ParseMasterBatch(m_folder.Path(), scripts, DiskFolders(), &unopened));
    EXPECT_THAT(scripts, ElementsAre(m_folder.Path() + std::string("n\0ul", 4)));
    EXPECT_THAT(unopened, ElementsAre(m_folder.Path() + std::string("g\0.bat", 6),
                                      m_folder.Path() + "h.bat"));
    EXPECT_EQ(BatchFileProblem(m_folder.Path() + "h.bat"), "has a line longer than 32 KiB");
}

#ifndef _WIN32 // FIFOs, /dev and file-size limits are POSIX's alone
// What is no regular file is never opened: a FIFO would block for ever, a device never end.
TEST_F(MasterBatchTest, WhatIsNoRegularFileIsNotRead) {
    ASSERT_EQ(mkfifo((m_folder.Path() + "pipe.bat").c_str(), 0600), 0);
    std::filesystem::create_symlink("/dev/zero", m_folder.Path() + "zero.bat");
    m_folder.Write("COMMIT_ALL.bat", "call pipe.bat %1\ncall zero.bat %1\n");
    std::vector<std::string> scripts;
    std::vector<std::string> unopened;
    EXPECT_TRUE(ParseMasterBatch(m_folder.Path(), scripts, DiskFolders(), &unopened));
    EXPECT_TRUE(scripts.empty());
    EXPECT_THAT(unopened, ElementsAre(m_folder.Path() + "pipe.bat", m_folder.Path() + "zero.bat"));
    EXPECT_EQ(BatchFileProblem(m_folder.Path() + "pipe.bat"),
              "is a FIFO (named pipe), not a regular file");
    EXPECT_EQ(BatchFileProblem(m_folder.Path() + "zero.bat"), "is a device, not a regular file");
}
#endif

TEST_F(MasterBatchTest, WindowsWrittenFolderIsReadAsWindowsReadsIt) {
    // Upper-case names, '\\' in paths, CR LF, a byte-order mark, trailing blanks, a called
    // batch file in a subfolder.
    m_folder.Write("COMMIT_ALL.BAT", "\xEF\xBB\xBF@echo off\r\n"
                                     "call TABLES.BAT %1 %2 %3 %4  \r\n"
                                     "call Sub\\Part2.bat %1 %2 %3 %4\t\r\n");
    m_folder.Write("tables.bat", "\xEF\xBB\xBFsqlplus %1/%2@%3 %4 @Tables.SQL \r\n");
    m_folder.Write("sub/part2.bat", "sqlplus %1/%2@%3 %4 @DATA\\Emp.sql\r\n"
                                    "sqlplus %1/%2@%3 %4 @data\\missing.sql\r\n");
    m_folder.Write("tables.sql", "");
    m_folder.Write("data/emp.sql", "");
    EXPECT_THAT(Parse(), ElementsAre("tables.sql", "data/emp.sql", "data/missing.sql"));
}

// A folder in memory for the lookup: paths as they are asked for.
class MemoryFolders : public FolderReader {
public:
    explicit MemoryFolders(std::vector<std::string> paths) : m_paths(std::move(paths)) {}
    bool Exists(const std::string& strPath) const override {
        for (const std::string& path : m_paths) {
            if (path == strPath || path.starts_with(strPath + "/") || strPath == "/d/")
                return true;
        }
        return false;
    }
    std::vector<std::string> Names(const std::string& strFolder) const override {
        std::vector<std::string> names;
        for (const std::string& path : m_paths) {
            if (path.starts_with(strFolder)) {
                const std::string rest = path.substr(strFolder.size());
                names.push_back(rest.substr(0, rest.find('/')));
            }
        }
        return names;
    }

private:
    std::vector<std::string> m_paths;
};

struct LookupCase {
    const char* name;
    const char* path;
    // The names that clash, each group joined by blanks; empty for none.
    std::vector<std::string> clashes = {};
};

TEST(FindIgnoringCaseTest, ExactWinsThenTheFirstInSortedOrder) {
    // Listed out of order, so the lookup must sort.
    const MemoryFolders folders({"/d/tables.sql", "/d/Tables.SQL", "/d/TABLES.sql",
                                 "/d/Data/emp.sql", "/d/data/EMP.sql", "/d/x.sql"});
    const LookupCase cases[] = {
        {"Tables.SQL", "/d/Tables.SQL"}, // exact
        // The first of three in sorted order, but a guess: all three clash.
        {"TaBlEs.sql", "/d/TABLES.sql", {"/d/TABLES.sql /d/Tables.SQL /d/tables.sql"}},
        {"X.SQL", "/d/x.sql"}, // only one
        // Folder "Data" sorts before "data"; its emp.sql is the only one there.
        {"DATA\\Emp.sql", "/d/Data/emp.sql", {"/d/Data /d/data"}},
        {"data/emp.sql", "/d/data/EMP.sql"},  // exact folder, then the file ignoring case
        {"none\\Emp.sql", "/d/none/Emp.sql"}, // nothing found: as written, with '/'
        {"", "/d/"},
    };
    for (const LookupCase& c : cases) {
        CaseClashes clashes;
        EXPECT_EQ(FindIgnoringCase("/d/", c.name, folders, &clashes), c.path) << c.name;
        std::vector<std::string> joined;
        for (const std::vector<std::string>& clash : clashes) {
            std::string text;
            for (const std::string& path : clash)
                text += (text.empty() ? "" : " ") + path;
            joined.push_back(text);
        }
        EXPECT_EQ(joined, c.clashes) << c.name;
    }
}

#ifndef _WIN32 // a file system that ignores letter case holds no two such names
// Batch files whose name matches two files that differ only in letter case, and neither
// exactly, are reported; the master batch file's own name too.
TEST_F(MasterBatchTest, BatchFileNamesThatClashInLetterCaseAreReported) {
    m_folder.Write("commit_all.bat", "call part1.bat %1\r\ncall Part2.bat %1\r\n");
    m_folder.Write("COMMIT_ALL.BAT", "call part1.bat %1\r\ncall Part2.bat %1\r\n");
    m_folder.Write("PART1.bat", "sqlplus %1/%2@%3 %4 @a.sql\r\n");
    m_folder.Write("Part1.bat", "sqlplus %1/%2@%3 %4 @b.sql\r\n");
    // The exact name wins over its case variants: no clash.
    m_folder.Write("Part2.bat", "sqlplus %1/%2@%3 %4 @c.sql\r\n");
    m_folder.Write("PART2.BAT", "sqlplus %1/%2@%3 %4 @d.sql\r\n");
    std::vector<std::string> scripts;
    CaseClashes clashes;
    ASSERT_TRUE(ParseMasterBatch(m_folder.Path(), scripts, DiskFolders(), nullptr, &clashes));
    const std::string at = m_folder.Path();
    EXPECT_THAT(clashes, ElementsAre(ElementsAre(at + "COMMIT_ALL.BAT", at + "commit_all.bat"),
                                     ElementsAre(at + "PART1.bat", at + "Part1.bat")));
}
#endif

} // namespace
