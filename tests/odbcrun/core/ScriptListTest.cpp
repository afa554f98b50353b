#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/script/NativePath.h"

#include "odbcrun/core/text/TextCodec.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <filesystem>

using namespace odbcrun;

namespace {

using Entries = std::vector<std::u16string>;

std::u16string U16(const std::string& utf8) {
    return FromUtf8(utf8);
}

TEST(ScriptList, FolderIsThePathUpToItsLastSeparator) {
    struct Case {
        std::u16string path;
        std::u16string folder;
    } cases[] = {
        {u"C:\\data\\scripts.txt", u"C:\\data\\"},
        {u"scripts.txt", u""},
        {u"\\scripts.txt", u""}, // the only separator leads the path
        {u"/scripts.txt", u""},
        {u"/srv/out/scripts.txt", u"/srv/out/"},
        {u"a/b\\c.txt", u"a/b\\"},
        {u"a\\b/c.txt", u"a\\b/"},
    };
    for (const Case& c : cases) {
        ScriptList list;
        LoadScriptList(list, c.path);
        EXPECT_EQ(list.m_strListFile, c.path);
        EXPECT_EQ(list.m_strScriptDir, c.folder) << ToUtf8(c.path);
    }
}

TEST(ScriptList, PathEndingInSqlIsTheOnlyEntry) {
    for (const std::u16string path : {u"C:\\data\\Load.SQL", u"C:\\data\\nosql", u"x.sQl"}) {
        ScriptList list;
        LoadScriptList(list, path);
        EXPECT_EQ(list.m_arrScripts, Entries{path}) << ToUtf8(path);
    }
}

class ScriptListFileTest : public testing::Test {
protected:
    ScriptList Load(std::string_view bytes) {
        const std::string path = m_folder.Write("scripts.txt", bytes);
        ScriptList list;
        LoadScriptList(list, U16(path));
        return list;
    }

    ScratchFolder m_folder;
};

TEST_F(ScriptListFileTest, NonEmptyLinesAreTheEntries) {
    struct Case {
        const char* name;
        std::string bytes;
        Entries entries;
    } cases[] = {
        {"LF", "a.sql\n\nD:\\x\\b.sql\nt1.bcp\n", {u"a.sql", u"D:\\x\\b.sql", u"t1.bcp"}},
        {"CR LF, last line without end",
         "a.sql\r\n\r\nD:\\x\\b.sql\r\nt1.bcp",
         {u"a.sql", u"D:\\x\\b.sql", u"t1.bcp"}},
        {"blanks, tabs and a lone CR stay", "  \n\ta.sql \na\rb\n", {u"  ", u"\ta.sql ", u"a\rb"}},
        {"duplicates run twice", "a.sql\na.sql\n", {u"a.sql", u"a.sql"}},
        {"empty file", "", {}},
        {"UTF-8", "caf\xC3\xA9.sql\n", {u"caf\u00e9.sql"}},
        // A byte that is not UTF-8 is kept for the file system.
        {"ISO 8859-1", "caf\xE9.sql\n", {u"caf\xDCE9.sql"}},
        {"UTF-8 mark at the start",
         "\xEF\xBB\xBF"
         "a.sql\nb.sql\n",
         {u"a.sql", u"b.sql"}},
        {"only a UTF-8 mark", "\xEF\xBB\xBF", {}},
        {"a mark elsewhere is part of the name",
         "a.sql\n\xEF\xBB\xBF"
         "b.sql",
         {u"a.sql", u"\uFEFF"
                    "b.sql"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes).m_arrScripts, c.entries) << c.name;
    }
}

// A line no file name can be as long as stays an invalid entry, at a cost that doesn't grow
// with it; it is never cut into the name of another file, whatever its last bytes.
TEST_F(ScriptListFileTest, OverlongLinesAndNulBytesAreInvalidEntries) {
    const std::string longest(kMaxEntryBytes, 'e');
    const std::string over(kMaxEntryBytes + 1, 'o');
    const ScriptList list =
        Load("a\n" + longest + "\r\n" + over + "\r\n" + over + "\rb.sql\n" +
             std::string(1 << 20, 'x') + "\none.sql" + std::string(1, '\0') + "junk\nb");
    ASSERT_EQ(list.m_arrScripts.size(), 7u);
    EXPECT_EQ(list.m_arrScripts[1], U16(longest));
    EXPECT_EQ(InvalidEntryReason(list.m_arrScripts[1]), u"");
    // The limit's line with its CR LF is an entry; one byte more is not, and neither is a
    // long line whose byte at the limit is a CR.
    EXPECT_EQ(InvalidEntryReason(list.m_arrScripts[2]), u"longer than 32 KiB");
    EXPECT_EQ(InvalidEntryReason(list.m_arrScripts[3]), u"longer than 32 KiB");
    EXPECT_EQ(InvalidEntryReason(list.m_arrScripts[4]), u"longer than 32 KiB");
    EXPECT_LE(list.m_arrScripts[4].size(), kMaxEntryBytes + 1);
    EXPECT_EQ(InvalidEntryReason(list.m_arrScripts[5]), u"holds a NUL byte");
    EXPECT_EQ(InvalidEntryText(list.m_arrScripts[5]),
              u"Invalid entry: one.sql\\0junk (holds a NUL byte)");
    EXPECT_EQ(InvalidEntryText(list.m_arrScripts[4]),
              u"Invalid entry: " + U16(std::string(80, 'x')) + u"... (longer than 32 KiB)");
    EXPECT_EQ(list.m_arrScripts[0], u"a");
    EXPECT_EQ(list.m_arrScripts[6], u"b");
}

#ifndef _WIN32 // FIFOs, /dev and file-size limits are POSIX's alone
// A list that is no regular file is not read: a FIFO would block for ever, a device never
// end.
TEST_F(ScriptListFileTest, WhatIsNoRegularFileIsNotRead) {
    const std::string fifo = m_folder.File("fifo.txt");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    for (const std::string& path : {fifo, std::string("/dev/zero")}) {
        ScriptList list;
        LoadScriptList(list, U16(path));
        EXPECT_TRUE(list.m_arrScripts.empty()) << path;
    }
}
#endif

TEST_F(ScriptListFileTest, WhatCannotBeReadGivesAnEmptyList) {
    for (const std::string& path : {m_folder.File("missing.txt"), m_folder.Folder()}) {
        ScriptList list;
        list.m_arrScripts.push_back(u"left over");
        LoadScriptList(list, U16(path));
        EXPECT_TRUE(list.m_arrScripts.empty()) << path;
    }
}

#ifndef _WIN32 // names are bytes on POSIX systems alone
// Two scripts named "café.sql", one in UTF-8 and one in ISO 8859-1 as an old system wrote
// it, in a folder whose name is not UTF-8 either: each list line names its own file, byte
// for byte, and shows as "café.sql".
TEST_F(ScriptListFileTest, NamesReachTheFileSystemByteForByte) {
    const std::string folderBytes = m_folder.File("donn\xE9"
                                                  "es");
    std::filesystem::create_directories(folderBytes);
    const std::filesystem::path folder(folderBytes);
    std::ofstream(folder / "caf\xC3\xA9.sql") << "utf-8";
    std::ofstream(folder / "caf\xE9.sql") << "latin-1";
    for (const std::string bytes : {"caf\xC3\xA9.sql", "caf\xE9.sql"}) {
        std::ofstream(folder / "scripts.txt", std::ios::binary) << bytes << "\r\n";
        ScriptList list;
        LoadScriptList(list, FromNativeBytes((folder / "scripts.txt").string()));
        ASSERT_EQ(list.m_arrScripts.size(), 1u);
        const std::string native = NativePath(ResolveEntryPath(list, list.m_arrScripts[0]));
        EXPECT_EQ(native, (folder / bytes).string());
        EXPECT_EQ(ScratchFolder::ReadFile(native), bytes.size() == 9 ? "utf-8" : "latin-1");
        EXPECT_EQ(DisplayName(list.m_arrScripts[0]), u"caf\u00e9.sql");
    }
}
#endif

TEST(ScriptList, EntryRules) {
    struct Case {
        std::u16string entry;
        bool full;
        bool data;
    } cases[] = {
        {u"C:\\x\\b.sql", true, false}, {u"C:", false, false},
        {u"C:x", true, false},          {u"/srv/t1.bcp", true, true},
        {u"sub/t1.BCP", false, true},   {u"data.xbcp", false, true},
        {u"bcp", false, true},          {u"bc", false, false},
        {u"x.bcpx", false, false},      {u"", false, false},
        {u"\\x.sql", false, false},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(IsFullPathEntry(c.entry), c.full) << ToUtf8(c.entry);
        EXPECT_EQ(IsDataFile(c.entry), c.data) << ToUtf8(c.entry);
    }
}

TEST(ScriptList, ResolveAndNativePath) {
    ScriptList list;
    list.m_strScriptDir = u"C:\\out\\";
    EXPECT_EQ(ResolveEntryPath(list, u"sub\\Orders.BCP"), u"C:\\out\\sub\\Orders.BCP");
    EXPECT_EQ(ResolveEntryPath(list, u"D:\\x\\b.sql"), u"D:\\x\\b.sql");
    EXPECT_EQ(ResolveEntryPath(list, u"/srv/b.sql"), u"/srv/b.sql");
    list.m_strScriptDir.clear();
    EXPECT_EQ(ResolveEntryPath(list, u"a.sql"), u"a.sql");

    EXPECT_EQ(NativePath(u"C:\\out\\sub/x.sql"), "C:/out/sub/x.sql");
    EXPECT_EQ(NativePath(u"/tmp/caf\u00e9"), "/tmp/caf\xC3\xA9");
    EXPECT_EQ(NativePath(u"/tmp/caf\xDCE9"), "/tmp/caf\xE9");
}

TEST(ScriptList, AbsolutePathPutsTheFolderInFrontOfARelativePath) {
    // The folder and the path are joined by the system's own separator.
    const std::u16string sep(1, static_cast<char16_t>(std::filesystem::path::preferred_separator));
    struct Case {
        std::u16string path, folder, full;
    } cases[] = {
        {u"recovery/scripts.txt", u"/home/u", u"/home/u" + sep + u"recovery/scripts.txt"},
        {u"scripts.txt", u"/home/u/", u"/home/u/scripts.txt"},
        {u"scripts.txt", u"C:\\work\\", u"C:\\work\\scripts.txt"},
        {u"./././scripts.txt", u"/home/u", u"/home/u" + sep + u"scripts.txt"},
        {u".\\scripts.txt", u"/home/u", u"/home/u" + sep + u"scripts.txt"},
        // Nothing is resolved: ".." and links stay as the user wrote them.
        {u"../link/scripts.txt", u"/home/u", u"/home/u" + sep + u"../link/scripts.txt"},
        {u".hidden/s.txt", u"/home/u", u"/home/u" + sep + u".hidden/s.txt"},
        {u"/srv/scripts.txt", u"/home/u", u"/srv/scripts.txt"},
        {u"C:\\data\\scripts.txt", u"/home/u", u"C:\\data\\scripts.txt"},
        {u"\\data\\scripts.txt", u"/home/u", u"\\data\\scripts.txt"},
        {u"caf\xDCE9.txt", u"/d\xDCE9", u"/d\xDCE9" + sep + u"caf\xDCE9.txt"},
        {u"s.txt", u"/", u"/s.txt"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(AbsolutePath(c.path, c.folder), c.full) << ToUtf8(c.path);
    }
}

} // namespace
