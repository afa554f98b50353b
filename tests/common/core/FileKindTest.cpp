#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

using common::FileKind;

TEST(FileKind, ReasonsNameEveryKindThatIsNoRegularFile) {
    const struct {
        FileKind kind;
        const char* reason;
    } cases[] = {
        {FileKind::Missing, ""},
        {FileKind::Regular, ""},
        {FileKind::Folder, "is a folder, not a regular file"},
        {FileKind::Fifo, "is a FIFO (named pipe), not a regular file"},
        {FileKind::Socket, "is a socket, not a regular file"},
        {FileKind::CharacterDevice, "is a device, not a regular file"},
        {FileKind::BlockDevice, "is a device, not a regular file"},
        {FileKind::Other, "is not a regular file"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::NotRegularFileReason(c.kind), c.reason) << static_cast<int>(c.kind);
}

// Names are UTF-8 bytes on every system; on Windows they become UTF-16 on the way to the
// file system, and a narrow call would read them in the ANSI code page instead.
TEST(FileKind, ANameOutsideTheAnsiCodePageIsFoundAndOpened) {
    ScratchFolder folder;
    const std::string name = "Zo\xC3\xAB \xE2\x80\x93 \xE2\x9C\x93";
    // Made through UTF-8 paths, which every system's file calls take as they are meant.
    const std::filesystem::path base(std::u8string(u8"Zo\u00EB \u2013 \u2713"));
    std::filesystem::create_directory(std::filesystem::path(folder.Folder()) / base);
    std::ofstream(std::filesystem::path(folder.Folder()) / (base.u8string() + u8".sql"),
                  std::ios::binary)
        << "select 1;";
    const struct {
        std::string path;
        FileKind kind;
    } cases[] = {
        {folder.Path() + name + ".sql", FileKind::Regular},
        {folder.Path() + name, FileKind::Folder},
        {folder.Path() + name + ".txt", FileKind::Missing},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::FileKindAt(c.path), c.kind) << c.path;

    std::FILE* opened = common::OpenNativeFile(folder.Path() + name + ".sql", "rb");
    ASSERT_NE(opened, nullptr);
    char text[16] = {};
    EXPECT_EQ(common::SeekFile(opened, 0, SEEK_END), 0);
    EXPECT_EQ(common::TellFile(opened), 9);
    EXPECT_EQ(common::SeekFile(opened, 7, SEEK_SET), 0);
    EXPECT_EQ(std::fread(text, 1, sizeof text, opened), 2u);
    EXPECT_EQ(std::string(text), "1;");
    std::fclose(opened);
    EXPECT_EQ(common::OpenNativeFile(folder.Path() + name + ".txt", "rb"), nullptr);
}
