/*
 * Checks that ChooseClientKind picks the client from the files present in a folder, preferring
 * plus80 over sqlplus. It also checks that WithTrailingSeparator adds a separator only when one is
 * missing, and that FullScriptDir keeps the bytes of a relative folder name that is not ASCII.
 */
#include "plusrun/core/ClientKind.h"
#include "plusrun/core/ScriptDir.h"

#include "common/core/NativeFile.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

using namespace plusrun;

namespace {

// Each name starts with a separator, so it is appended straight to a folder given without one, as
// "…bin" + "/sqlplus".
const ClientFileNames kNames{"/plus80", "/sqlplus", "/bin"};

TEST(ClientKindTest, Plus80WinsOverSqlPlus) {
    ScratchFolder folder;
    const std::string bin = folder.Path() + "bin";
    // An empty folder, or an empty path as in the last check, gives CLIENT_NONE.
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
    // A path that already ends in a backslash is left alone even when '/' is asked for, and an
    // empty path stays empty instead of becoming a bare separator.
    EXPECT_EQ(WithTrailingSeparator("D:\\out\\", '/'), "D:\\out\\");
    EXPECT_EQ(WithTrailingSeparator("D:\\out", '\\'), "D:\\out\\");
    EXPECT_EQ(WithTrailingSeparator("", '/'), "");
}

// A relative name outside the ANSI code page, as the batch mode's folder argument gives it:
// the full path keeps its bytes, and the folder is found by them.
TEST(ScriptDirTest, FullPathKeepsTheNamesBytes) {
    const std::string name = "Zo\xC3\xAB \xE2\x9C\x93";
    ScratchFolder folder;
    const std::filesystem::path client = common::NativeFilePath(folder.Path() + "scripts/" + name);
    std::filesystem::create_directories(client);
    std::ofstream(client / "sqlplus").put('\n');
    const auto before = std::filesystem::current_path();
    // The name is resolved against the current directory, so the test changes into the scripts
    // folder and restores the old directory right after the call.
    std::filesystem::current_path(folder.Path() + "scripts");
    const std::string full = FullScriptDir(name, '/');
    std::filesystem::current_path(before);
    EXPECT_TRUE(full.ends_with(name + "/")) << full;
    // Dropping the trailing separator gives the form ChooseClientKind takes; finding sqlplus there
    // shows that the kept bytes still name the real folder.
    EXPECT_EQ(ChooseClientKind(full.substr(0, full.size() - 1), kNames), CLIENT_SQLPLUS);
}

} // namespace
