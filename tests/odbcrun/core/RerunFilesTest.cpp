#include "odbcrun/core/errorlog/RerunFiles.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>

using namespace odbcrun;

// The state reads back as written, with and without the rewritten log; a state cut short
// anywhere or with a field spoilt is no state.
TEST(RerunFilesTest, TheStateReadsBackWholeOrNotAtAll) {
    for (const bool rewriting : {false, true}) {
        RerunState state{"rerun 0123456789abcdef",
                         1234,
                         0xfedcba9876543210ULL,
                         "/l/e.log.2",
                         rewriting,
                         rewriting ? 56u : 0u,
                         rewriting ? 0x10ULL : 0};
        const std::string text = FormatRerunState(state);
        RerunState back;
        ASSERT_TRUE(ParseRerunState(text, back)) << text;
        EXPECT_EQ(back.m_strKey, state.m_strKey);
        EXPECT_EQ(back.m_nLogSize, state.m_nLogSize);
        EXPECT_EQ(back.m_nLogHash, state.m_nLogHash);
        EXPECT_EQ(back.m_strBackup, state.m_strBackup);
        EXPECT_EQ(back.m_bRewriting, rewriting);
        EXPECT_EQ(back.m_nNewSize, state.m_nNewSize);
        EXPECT_EQ(back.m_nNewHash, state.m_nNewHash);
        for (size_t cut = 0; cut < text.size(); ++cut) {
            EXPECT_FALSE(ParseRerunState(text.substr(0, cut), back)) << cut;
        }
    }
    RerunState back;
    EXPECT_FALSE(ParseRerunState("odbcrun rerun 1\nkey k\nlog 1 xyz\ncopy c\nend\n", back));
    EXPECT_FALSE(ParseRerunState("odbcrun rerun 1\nkey k\nlog 1 0000000000000001\nend\n", back));
    EXPECT_FALSE(
        ParseRerunState("odbcrun rerun 1\nkey k\nlog -1 0000000000000001\ncopy c\nend\n", back));
}

// A copy of the log goes to the first name at which nothing stands: a file or a folder
// there is never replaced.
TEST(RerunFilesTest, ACopyNeverReplacesWhatStandsAtItsName) {
    ScratchFolder folder;
    const std::string log = folder.Write("e.log", "records");
    folder.Write("e.log.1", "an earlier copy");
    std::filesystem::create_directory(folder.File("e.log.2"));
    std::string copy, error;
    ASSERT_TRUE(KeepErrorLogCopy(log, copy, error)) << error;
    EXPECT_EQ(copy, folder.File("e.log.3"));
    EXPECT_EQ(folder.Read("e.log.3"), "records");
    EXPECT_EQ(folder.Read("e.log.1"), "an earlier copy");
    EXPECT_TRUE(std::filesystem::is_directory(folder.File("e.log.2")));
    ASSERT_TRUE(KeepErrorLogCopy(log, copy, error)) << error;
    EXPECT_EQ(copy, folder.File("e.log.4"));

    // A log that is not there has no copy: the reason says so.
    EXPECT_FALSE(KeepErrorLogCopy(folder.File("none.log"), copy, error));
    EXPECT_EQ(error, "the error log " + folder.File("none.log") + " can't be read");
}

// The state file is replaced whole; a folder in its place is refused, not read.
TEST(RerunFilesTest, TheStateFileIsReplacedWhole) {
    ScratchFolder folder;
    const std::string path = RerunStatePath(folder.File("e.log"));
    RerunState state{NewRerunKey(), 1, 2, "c", false, 0, 0};
    RerunState back;
    std::string error;
    EXPECT_EQ(ReadRerunState(path, back, error), 0);
    ASSERT_TRUE(WriteRerunState(path, state, error)) << error;
    EXPECT_EQ(ReadRerunState(path, back, error), 1);
    EXPECT_EQ(back.m_strKey, state.m_strKey);
    EXPECT_FALSE(std::filesystem::exists(path + ".tmp"));
    EXPECT_NE(NewRerunKey(), state.m_strKey);

    folder.Write("spoilt.rerun", "odbcrun rerun 1\nkey k\n");
    EXPECT_EQ(ReadRerunState(folder.File("spoilt.rerun"), back, error), -1);
    std::filesystem::create_directory(folder.File("d.log.rerun"));
    EXPECT_EQ(ReadRerunState(folder.File("d.log.rerun"), back, error), -1);
    EXPECT_EQ(error, folder.File("d.log.rerun") + " is a folder, not a regular file");
    EXPECT_FALSE(WriteRerunState(folder.File("d.log.rerun"), state, error));
}
