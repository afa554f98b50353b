/*
 * Checks how a finished SQL*Plus run is handed to RunHost. HandOffRun and HandOffStartFailure
 * write one time-stamped entry to the session log and show the text as rows in the view. Both set
 * the shared stop flag on a recognised error or a failed start. The fixture opens a fresh log in a
 * scratch folder before each test, and a host built without a log still shows rows.
 */
#include "plusrun/core/RunHost.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

#include "tests/support/sqlplus/RecordingView.h"
#include "tests/support/sqlplus/ScratchFolder.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;
using ::testing::MatchesRegex;

namespace {

class RunHostTest : public ::testing::Test {
protected:
    // ASSERT stops each test whose log could not be opened, before it reads a missing file.
    void SetUp() override { ASSERT_TRUE(m_log.Open(m_folder.Path() + "plusrun.log")); }

    ScratchFolder m_folder;
    SessionLog m_log;
    RecordingView m_view;
    std::atomic<bool> m_bStopRun{false};
    // Declared after the members it refers to, and members are built in declaration order, so the
    // log, view and flag exist when the host takes them.
    RunHost m_host{&m_log, m_view, m_bStopRun};
};

TEST_F(RunHostTest, SuccessLogsAndShowsWithoutStopping) {
    EXPECT_EQ(HandOffRun(m_host, "\nTable created.\n", RUN_OK), RUN_OK);
    // The entry is the stamp, "] ", then the transcript as given, leading newline kept.
    EXPECT_THAT(m_folder.Read("plusrun.log"), EndsWith("] \nTable created.\n"));
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "Table created."));
    EXPECT_FALSE(m_bStopRun);
}

TEST_F(RunHostTest, EmptyTranscriptLogsTheStampAloneAndShowsNothing) {
    HandOffRun(m_host, "", RUN_OK);
    // The whole log must be just the stamp and its space, with 2 or 3 digits after the dash.
    EXPECT_THAT(m_folder.Read("plusrun.log"), MatchesRegex(R"(\[[0-9:]{8}-[0-9]{2,3}\] )"));
    EXPECT_THAT(m_view.m_rows, IsEmpty());
}

TEST_F(RunHostTest, RecognisedErrorSetsTheStopFlag) {
    EXPECT_EQ(HandOffRun(m_host, "\nORA-01017: x", RUN_ORA_01017), RUN_ORA_01017);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "ORA-01017: x"));
}

TEST_F(RunHostTest, StartFailureSaysWhichProgramAndWhy) {
    EXPECT_EQ(HandOffStartFailure(m_host, "/ora/bin/sqlplus: No such file or directory"),
              RUN_START_FAILED);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_THAT(m_folder.Read("plusrun.log"),
                EndsWith("] SQL*Plus could not be started: /ora/bin/sqlplus: No such file or "
                         "directory\n"));
    EXPECT_THAT(m_view.m_rows,
                ElementsAre("", "SQL*Plus could not be started: /ora/bin/sqlplus: No such file "
                                "or directory"));
}

TEST(RunHostNoLogTest, WithoutALogTheRowsStillCome) {
    RecordingView view;
    std::atomic<bool> bStopRun{false};
    HandOffRun(RunHost{nullptr, view, bStopRun}, "x\n", RUN_OK);
    EXPECT_THAT(view.m_rows, ElementsAre("", "x"));
}

} // namespace
