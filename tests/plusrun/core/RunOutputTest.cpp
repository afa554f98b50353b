#include "plusrun/core/RunOutput.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

#include "tests/support/sqlplus/RecordingView.h"
#include "tests/support/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace {

const std::string kStamp = R"(\[[0-9:]{8}-[0-9]{2,3}\] )";

class RunOutputTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(m_log.Open(m_folder.Path() + "plusrun.log")); }

    ScratchFolder m_folder;
    SessionLog m_log;
    RecordingView m_view;
    std::atomic<bool> m_bStopRun{false};
    RunHost m_host{&m_log, m_view, m_bStopRun};
};

TEST_F(RunOutputTest, ChunksGoToTheLogAndTheRows) {
    RunOutput output(m_host);
    EXPECT_EQ(output.Add("\nTable cre"), RUN_OK);
    EXPECT_EQ(output.Add("ated.\n\nCommit complete."), RUN_OK);
    EXPECT_EQ(output.Finish(RUN_OK), RUN_OK);
    EXPECT_THAT(m_folder.Read("plusrun.log"),
                MatchesRegex(kStamp + "\nTable created.\n\nCommit complete."));
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "Table created.", "Commit complete."));
    EXPECT_FALSE(m_bStopRun);
}

TEST_F(RunOutputTest, NoOutputLogsTheStampAloneAndShowsNothing) {
    RunOutput output(m_host);
    output.Finish(RUN_OK);
    EXPECT_THAT(m_folder.Read("plusrun.log"), MatchesRegex(kStamp));
    EXPECT_THAT(m_view.m_rows, IsEmpty());
}

TEST_F(RunOutputTest, RecognisedTextIsReportedAndSetsTheStopFlagAtTheEnd) {
    RunOutput output(m_host);
    EXPECT_EQ(output.Add("\nORA-010"), RUN_OK);
    EXPECT_EQ(output.Add("17: invalid username"), RUN_ORA_01017);
    EXPECT_FALSE(m_bStopRun);
    EXPECT_EQ(output.Finish(RUN_ORA_01017), RUN_ORA_01017);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "ORA-01017: invalid username"));
    EXPECT_THAT(m_folder.Read("plusrun.log"), EndsWith("] \nORA-01017: invalid username"));
}

TEST_F(RunOutputTest, BytesAfterANulInAChunkAreDropped) {
    RunOutput output(m_host);
    EXPECT_EQ(output.Add(std::string("abc\0ORA-12154: dropped\n", 23)), RUN_OK);
    EXPECT_EQ(output.Add(std::string("\0all dropped", 12)), RUN_OK);
    EXPECT_EQ(output.Add("def\nORA-12"), RUN_OK);
    EXPECT_EQ(output.Add(std::string("154:\0 x", 7)), RUN_ORA_12154);
    output.Finish(RUN_ORA_12154);
    EXPECT_THAT(m_folder.Read("plusrun.log"), MatchesRegex(kStamp + "abcdef\nORA-12154:"));
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "abcdef", "ORA-12154:"));
}

TEST_F(RunOutputTest, ChunksAre4096BytesOfWhatIsRead) {
    // A NUL drops the rest of its 4096-byte chunk only; a recognised text drops everything
    // after the chunk that completes it.
    const std::string read = std::string("abc\0", 4) + std::string(5000, 'n') + "\nkept\n" +
                             std::string(4096, 'k') + "\nORA-01031" + std::string(8000, 'd');
    const std::size_t error = read.find("ORA-01031");
    ASSERT_TRUE(error > 2 * 4096 && error < 3 * 4096);
    RunOutput output(m_host);
    EXPECT_EQ(output.Add(read), RUN_ORA_01031);
    output.Finish(RUN_ORA_01031);
    const std::string log = m_folder.Read("plusrun.log");
    EXPECT_EQ(log.substr(log.find("] ") + 2), "abc" + read.substr(4096, 2 * 4096));
    EXPECT_THAT(m_view.m_rows,
                ElementsAre("", "abc" + std::string(5000 - 4092, 'n'), "kept",
                            std::string(4096, 'k'), read.substr(error, 3 * 4096 - error)));
}

TEST_F(RunOutputTest, EntriesFollowEachOther) {
    RunOutput first(m_host);
    first.Add("one");
    first.Finish(RUN_OK);
    RunOutput second(m_host);
    second.Add("two\n");
    second.Finish(RUN_OK);
    EXPECT_THAT(m_folder.Read("plusrun.log"), MatchesRegex(kStamp + "one" + kStamp + "two\n"));
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "one", "", "two"));
}

TEST_F(RunOutputTest, StartFailureSaysWhichProgramAndWhy) {
    EXPECT_EQ(HandOffStartFailure(m_host, "/ora/bin/sqlplus: No such file or directory"),
              RUN_START_FAILED);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_THAT(m_folder.Read("plusrun.log"),
                MatchesRegex(kStamp + "SQL\\*Plus could not be started: /ora/bin/sqlplus: No such "
                                      "file or directory\n"));
    EXPECT_THAT(m_view.m_rows,
                ElementsAre("", "SQL*Plus could not be started: /ora/bin/sqlplus: No such file "
                                "or directory"));
}

TEST(RunOutputNoLogTest, WithoutALogTheRowsStillCome) {
    RecordingView view;
    std::atomic<bool> bStopRun{false};
    RunOutput output(RunHost{nullptr, view, bStopRun});
    output.Add("x\n");
    output.Finish(RUN_OK);
    EXPECT_THAT(view.m_rows, ElementsAre("", "x"));
}

} // namespace
