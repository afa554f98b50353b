#include "odbcrun/sys/RerunFileStore.h"

#include "odbcrun/core/errorlog/RerunFiles.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace odbcrun;

// A copy of the log goes to the first name at which nothing stands: a file or a folder
// there is never replaced.
TEST(RerunFileStoreTest, ACopyNeverReplacesWhatStandsAtItsName) {
    ScratchFolder folder;
    FileRerunStore store;
    const std::string log = folder.Write("e.log", "records");
    folder.Write("e.log.1", "an earlier copy");
    std::filesystem::create_directory(folder.File("e.log.2"));
    std::string copy, error;
    ASSERT_TRUE(KeepErrorLogCopy(store, log, copy, error)) << error;
    EXPECT_EQ(copy, folder.File("e.log.3"));
    EXPECT_EQ(folder.Read("e.log.3"), "records");
    EXPECT_EQ(folder.Read("e.log.1"), "an earlier copy");
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("e.log.2")));
    ASSERT_TRUE(KeepErrorLogCopy(store, log, copy, error)) << error;
    EXPECT_EQ(copy, folder.File("e.log.4"));

    // A log that is not there has no copy: the reason says so.
    EXPECT_FALSE(KeepErrorLogCopy(store, folder.File("none.log"), copy, error));
    EXPECT_EQ(error, "the error log " + folder.File("none.log") + " can't be read");
}

// The state file is replaced whole; a folder in its place is refused, not read.
TEST(RerunFileStoreTest, TheStateFileIsReplacedWhole) {
    ScratchFolder folder;
    FileRerunStore store;
    const std::string path = RerunStatePath(folder.File("e.log"));
    RerunState state{NewRerunKey(), 1, 2, "c", false, 0, 0};
    RerunState back;
    std::string error;
    EXPECT_EQ(ReadRerunState(store, path, back, error), 0);
    ASSERT_TRUE(WriteRerunState(store, path, state, error)) << error;
    EXPECT_EQ(ReadRerunState(store, path, back, error), 1);
    EXPECT_EQ(back.m_strKey, state.m_strKey);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_NE(NewRerunKey(), state.m_strKey);

    folder.Write("spoilt.rerun", "odbcrun rerun 1\nkey k\n");
    EXPECT_EQ(ReadRerunState(store, folder.File("spoilt.rerun"), back, error), -1);
    std::filesystem::create_directory(folder.File("d.log.rerun"));
    EXPECT_EQ(ReadRerunState(store, folder.File("d.log.rerun"), back, error), -1);
    EXPECT_EQ(error, folder.File("d.log.rerun") + " is a folder, not a regular file");
    EXPECT_FALSE(WriteRerunState(store, folder.File("d.log.rerun"), state, error));
}
