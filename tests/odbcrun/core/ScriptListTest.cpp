#include "odbcrun/core/ScriptList.h"

#include "odbcrun/core/TextCodec.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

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
        {"ISO 8859-1", "caf\xE9.sql\n", {u"caf\u00e9.sql"}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(Load(c.bytes).m_arrScripts, c.entries) << c.name;
    }
}

TEST_F(ScriptListFileTest, LongLinesAreReadWhole) {
    const std::string entry(200000, 'e');
    const ScriptList list = Load("a\n" + entry + "\nb");
    ASSERT_EQ(list.m_arrScripts.size(), 3u);
    EXPECT_EQ(list.m_arrScripts[1], U16(entry));
}

TEST_F(ScriptListFileTest, WhatCannotBeReadGivesAnEmptyList) {
    for (const std::string& path : {m_folder.File("missing.txt"), m_folder.Folder()}) {
        ScriptList list;
        list.m_arrScripts.push_back(u"left over");
        LoadScriptList(list, U16(path));
        EXPECT_TRUE(list.m_arrScripts.empty()) << path;
    }
}

TEST_F(ScriptListFileTest, NonAsciiNamesAreFoundOnDisk) {
    // A folder and a script named with accents, listed once in UTF-8 and once in ISO 8859-1.
    const std::filesystem::path folder = m_folder.File("donn\xC3\xA9"
                                                       "es");
    std::filesystem::create_directories(folder);
    std::ofstream(folder / "caf\xC3\xA9.sql") << "select 1";
    for (const std::string bytes : {"caf\xC3\xA9.sql\n", "caf\xE9.sql\n"}) {
        std::ofstream(folder / "scripts.txt", std::ios::binary) << bytes;
        ScriptList list;
        LoadScriptList(list, U16((folder / "scripts.txt").string()));
        ASSERT_EQ(list.m_arrScripts.size(), 1u);
        const std::string native = NativePath(ResolveEntryPath(list, list.m_arrScripts[0]));
        EXPECT_TRUE(std::filesystem::exists(native)) << native;
    }
}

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
}

} // namespace
