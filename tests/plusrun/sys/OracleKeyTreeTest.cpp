/*
 * Checks OracleKeyTree, which is built from an optional ORACLE_HOME value and an oratab file. Each
 * usable oratab line becomes a subkey that holds an ORACLE_HOME value. FindOracleBin joins the
 * home it finds to the client folder name, and falls back to that name alone.
 */
#include "plusrun/sys/OracleKeyTree.h"

#include "plusrun/core/OracleBin.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

struct OracleTreeCase {
    const char* what;
    std::optional<std::string> oracleHome;
    const char* oratab;
    const char* expected;
};

TEST(OracleKeyTreeTest, FindsTheClientFolder) {
    // An ORACLE_HOME that is set, even to empty, wins over oratab. Comment, blank and colonless
    // lines are skipped, and a trailing CR is dropped. The first entry decides, so if its home is
    // empty the search ends at "/bin" without trying B.
    const OracleTreeCase cases[] = {
        {"ORACLE_HOME beats oratab", "/opt/env", "DB1:/opt/tab:N\n", "/opt/env/bin"},
        {"set but empty is an empty home", "", "DB1:/opt/tab:N\n", "/bin"},
        {"first oratab line wins", std::nullopt,
         "# comment line:/x:N\n"
         "\n"
         "   # indented comment\n"
         "no colon here\n"
         "DB1:/u01/app/oracle/19c:N\r\n"
         "DB2:/u02/other:Y\n",
         "/u01/app/oracle/19c/bin"},
        {"line without a flag", std::nullopt, "DB1:/u01/ora\n", "/u01/ora/bin"},
        {"empty home in oratab ends the search", std::nullopt, "A::N\nB:/u01/ora:N\n", "/bin"},
        {"nothing", std::nullopt, "", "/bin"},
    };
    for (const OracleTreeCase& c : cases) {
        ScratchFolder folder;
        const OracleKeyTree tree(c.oracleHome, folder.Write("oratab", c.oratab));
        EXPECT_EQ(FindOracleBin(tree, "/bin"), c.expected) << c.what;
    }
}

TEST(OracleKeyTreeTest, SubkeysAreOratabLinesInOrder) {
    ScratchFolder folder;
    // Subkeys follow the file's line order, each named by the text before the first colon, and an
    // unknown name gives nullptr.
    const OracleKeyTree tree(std::nullopt, folder.Write("oratab", "A:/a:N\n+ASM:/grid:N\n"));
    std::string name;
    ASSERT_EQ(tree.EnumSubkey(0, name), KeyEnum::ITEM);
    EXPECT_EQ(name, "A");
    ASSERT_EQ(tree.EnumSubkey(1, name), KeyEnum::ITEM);
    EXPECT_EQ(name, "+ASM");
    EXPECT_EQ(tree.EnumSubkey(2, name), KeyEnum::NO_MORE_ITEMS);
    std::string data;
    ASSERT_NE(tree.OpenSubkey("+ASM"), nullptr);
    ASSERT_EQ(tree.OpenSubkey("+ASM")->EnumValue(0, name, data), KeyEnum::ITEM);
    EXPECT_EQ(name, "ORACLE_HOME");
    EXPECT_EQ(data, "/grid");
    EXPECT_EQ(tree.OpenSubkey("missing"), nullptr);
}

TEST(OracleKeyTreeTest, MissingOratabHasNoSubkeys) {
    // An oratab file that can't be read behaves like an empty one.
    const OracleKeyTree tree(std::nullopt, "/nonexistent/oratab");
    std::string name;
    EXPECT_EQ(tree.EnumSubkey(0, name), KeyEnum::NO_MORE_ITEMS);
    EXPECT_EQ(FindOracleBin(tree, "/bin"), "/bin");
}

} // namespace
