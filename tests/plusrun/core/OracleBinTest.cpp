/*
 * Tests FindOracleBin and the folder-browse helpers. FindOracleBin searches a KeyTree for an
 * ORACLE_HOME or ORA_CRS_HOME value and appends the given bin suffix. Each test builds a
 * MemoryKeyTree and checks the resulting path. Together they pin the search order (root first,
 * then subkeys in order, first home value within a key), that unreadable entries are passed over,
 * and that with no home found the suffix alone comes back.
 */
#include "plusrun/core/OracleBin.h"

#include "MemoryKeyTree.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

// Appended to the home as it stands, with no separator added: "C:\oracle\ora92" becomes
// "C:\oracle\ora92\BIN".
const std::string kBin = "\\BIN";

TEST(FindOracleBinTest, HomeOnTheRootBeatsEverySubkey) {
    MemoryKeyTree tree;
    tree.m_root.m_values = {{"NLS_LANG", "x"}, {"ORACLE_HOME", "C:\\oracle\\ora92"}};
    tree.m_subkeys = {{"HOME0", {{"ORACLE_HOME", "C:\\other"}}}};
    EXPECT_EQ(FindOracleBin(tree, kBin), "C:\\oracle\\ora92\\BIN");
}

TEST(FindOracleBinTest, FirstSubkeyWithEitherNameWins) {
    MemoryKeyTree tree;
    tree.m_subkeys = {{"KEY_A", {{"NLS_LANG", "x"}}},
                      {"KEY_B", {{"ORA_CRS_HOME", "D:\\crs"}}},
                      {"KEY_C", {{"ORACLE_HOME", "E:\\ora"}}}};
    // KEY_A holds no home value, so KEY_B's ORA_CRS_HOME is taken and KEY_C's ORACLE_HOME is never
    // used.
    EXPECT_EQ(FindOracleBin(tree, kBin), "D:\\crs\\BIN");
}

TEST(FindOracleBinTest, FirstHomeValueOfAKeyWins) {
    MemoryKeyTree tree;
    tree.m_root.m_values = {{"ORA_CRS_HOME", "C:\\crs"}, {"ORACLE_HOME", "C:\\ora"}};
    // Neither value name outranks the other; within one key, the first listed home value wins.
    EXPECT_EQ(FindOracleBin(tree, kBin), "C:\\crs\\BIN");
}

struct HomeCase {
    const char* what;
    std::vector<std::pair<std::string, std::string>> values;
    const char* expected;
};

TEST(FindOracleBinTest, HomeValueRules) {
    const HomeCase cases[] = {
        {"names are case-sensitive", {{"oracle_home", "C:\\ora"}}, "\\BIN"},
        {"a home ending in a separator keeps it", {{"ORACLE_HOME", "C:\\ora\\"}}, "C:\\ora\\\\BIN"},
        {"an empty home gives the bin folder alone", {{"ORACLE_HOME", ""}}, "\\BIN"},
        {"data ends at its first NUL",
         {{"ORACLE_HOME", std::string("C:\\ora\0junk", 11)}},
         "C:\\ora\\BIN"},
        {"a failed read is passed over",
         {{"!fail", ""}, {"ORACLE_HOME", "C:\\ora"}},
         "C:\\ora\\BIN"},
        {"no values", {}, "\\BIN"},
    };
    for (const HomeCase& c : cases) {
        MemoryKeyTree tree;
        tree.m_root.m_values = c.values;
        EXPECT_EQ(FindOracleBin(tree, kBin), c.expected) << c.what;
    }
}

TEST(FindOracleBinTest, EmptyHomeOnASubkeyEndsTheSearch) {
    MemoryKeyTree tree;
    tree.m_subkeys = {{"A", {{"ORACLE_HOME", ""}}}, {"B", {{"ORACLE_HOME", "C:\\ora"}}}};
    // A's empty home is taken as found, giving "" + "\BIN", so B is never consulted.
    EXPECT_EQ(FindOracleBin(tree, kBin), "\\BIN");
}

TEST(FindOracleBinTest, UnreadableKeysArePassedOver) {
    MemoryKeyTree tree;
    tree.m_bRootExists = false;
    tree.m_subkeys = {{"!fail", {{"ORACLE_HOME", "C:\\failed"}}},
                      {"LOCKED", {{"ORACLE_HOME", "C:\\locked"}}, false},
                      {"OPEN", {{"ORACLE_HOME", "C:\\open"}}}};
    // The root is missing, the "!fail" subkey cannot be enumerated and LOCKED cannot be opened, so
    // OPEN's home is used. The suffix is appended as given, even with another separator style.
    EXPECT_EQ(FindOracleBin(tree, "/bin"), "C:\\open/bin");
}

TEST(FindOracleBinTest, NothingFoundGivesTheBinFolderAlone) {
    MemoryKeyTree tree;
    tree.m_bRootExists = false;
    EXPECT_EQ(FindOracleBin(tree, kBin), kBin);
}

struct BrowseCase {
    const char* chosen;
    const char* withSeparator;
    const char* cut;
};

TEST(BrowseForOracleBinTest, SeparatorAndCut) {
    const BrowseCase cases[] = {
        {"C:\\ora\\bin", "C:\\ora\\bin\\", "C:\\ora\\bin"},
        {"C:\\", "C:\\", "C:"},
        {"", "", ""},
        {"/opt/ora/bin", "/opt/ora/bin\\", "/opt/ora/bin"},
        {"/", "/", ""},
        {"ora", "ora\\", "ora"},
    };
    for (const BrowseCase& c : cases) {
        // The separator is appended unless the path is empty or already ends in '\' or '/', as
        // "C:\" and "/" show.
        EXPECT_EQ(AddBrowseSeparator(c.chosen, '\\'), c.withSeparator) << c.chosen;
        // Cutting drops the last separator and everything after it. For example, "ora" becomes
        // "ora\" and then "ora" again, while "/" becomes "".
        EXPECT_EQ(CutAtLastSeparator(AddBrowseSeparator(c.chosen, '\\')), c.cut) << c.chosen;
    }
    EXPECT_EQ(AddBrowseSeparator("/opt/ora", '/'), "/opt/ora/");
    // With no separator at all, nothing is left.
    EXPECT_EQ(CutAtLastSeparator("no separator"), "");
}

} // namespace
