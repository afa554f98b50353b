#include "plusrun/core/ClientKind.h"
#include "plusrun/core/ScriptDir.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

const ClientFileNames kNames{"/plus80", "/sqlplus", "/bin"};

TEST(ClientKindTest, Plus80WinsOverSqlPlus) {
    ScratchFolder folder;
    const std::string bin = folder.Path() + "bin";
    EXPECT_EQ(ChooseClientKind(bin, kNames), CLIENT_NONE);
    folder.Write("bin/sqlplus", "");
    EXPECT_EQ(ChooseClientKind(bin, kNames), CLIENT_SQLPLUS);
    folder.Write("bin/plus80", "");
    EXPECT_EQ(ChooseClientKind(bin, kNames), CLIENT_PLUS80);
    EXPECT_EQ(ChooseClientKind("", kNames), CLIENT_NONE);
}

TEST(ScriptDirTest, MissingSeparatorIsAdded) {
    EXPECT_EQ(WithTrailingSeparator("/data/out", '/'), "/data/out/");
    EXPECT_EQ(WithTrailingSeparator("/data/out/", '/'), "/data/out/");
    EXPECT_EQ(WithTrailingSeparator("D:\\out\\", '/'), "D:\\out\\");
    EXPECT_EQ(WithTrailingSeparator("D:\\out", '\\'), "D:\\out\\");
    EXPECT_EQ(WithTrailingSeparator("", '/'), "");
}

} // namespace
