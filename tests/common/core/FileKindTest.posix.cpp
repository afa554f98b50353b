/*
 * Builds one of each kind of entry in a scratch folder (a file, a link to it, a dangling link, a
 * FIFO and a bound Unix socket) and checks what FileKindAt reports for each. FileKindAt follows
 * links to what they name, so a dangling link reads as Missing just like an absent name. It also
 * checks that NotRegularFileReason can be asked of a path directly.
 */
#include "common/core/FileKind.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

using common::FileKind;

TEST(FileKind, IsAskedOfWhatStandsAtThePathThroughLinks) {
    ScratchFolder folder;
    const std::string file = folder.Write("file.sql", "x");
    std::filesystem::create_symlink(file, folder.File("link.sql"));
    std::filesystem::create_symlink(folder.File("gone"), folder.File("dangling.sql"));
    ASSERT_EQ(mkfifo(folder.File("fifo").c_str(), 0600), 0);
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = folder.File("sock");
    // sun_path has a fixed size, and the zero-initialised address leaves the byte after the copied
    // path as its terminator, so the path must be strictly shorter.
    ASSERT_LT(socketPath.size(), sizeof(address.sun_path));
    socketPath.copy(address.sun_path, socketPath.size());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof(address)), 0);

    const struct {
        std::string path;
        FileKind kind;
    } cases[] = {
        {file, FileKind::Regular},
        {folder.File("link.sql"), FileKind::Regular},
        {folder.File("dangling.sql"), FileKind::Missing},
        {folder.File("none.sql"), FileKind::Missing},
        {folder.Folder(), FileKind::Folder},
        {folder.File("fifo"), FileKind::Fifo},
        {socketPath, FileKind::Socket},
        {"/dev/null", FileKind::CharacterDevice},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::FileKindAt(c.path), c.kind) << c.path;
    EXPECT_EQ(common::NotRegularFileReason(folder.File("fifo")),
              "is a FIFO (named pipe), not a regular file");
    EXPECT_EQ(common::NotRegularFileReason(file), "");
    close(sock);
}
