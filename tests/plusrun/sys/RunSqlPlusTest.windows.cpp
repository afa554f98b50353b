#include "tests/plusrun/sys/RunSqlPlusFixture.h"

#include "plusrun/core/RunHost.h"

#include <windows.h>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;

bool ProcessIsGone(int pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(pid));
    if (process == nullptr)
        return true;
    const bool ended = WaitForSingleObject(process, 0) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

namespace {

// Whether the process pid ends within 10 seconds: a process killed with its job may take a
// moment to be gone.
bool ProcessEnds(const std::string& pid) {
    const HANDLE process = OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(pid)));
    if (process == nullptr)
        return true;
    const bool ended = WaitForSingleObject(process, 10000) == WAIT_OBJECT_0;
    CloseHandle(process);
    return ended;
}

// A client that started a process of its own (a sqlplus.exe that is a wrapper): the child's
// job ends it too, or it would go on executing statements.
TEST_F(RunSqlPlusTest, RecognisedErrorKillsWhatTheClientStarted) {
    EXPECT_EQ(RunScript("spawn-sleeper 60000\n"
                        "print ORA-01031: insufficient privileges\\n\n"
                        "sleep 60000\nexit\n"),
              RUN_ORA_01031);
    const std::string transcript = LoggedTranscript();
    const std::size_t at = transcript.find("sleeper: ");
    ASSERT_NE(at, std::string::npos) << transcript;
    EXPECT_TRUE(ProcessEnds(transcript.substr(at + 9)));
}

// A client that ended while a process it started still holds its output: that process is
// killed 2 seconds on, the run goes on, and the log and the rows say so.
TEST_F(RunSqlPlusTest, OutputHeldAfterTheClientEndedIsLetGo) {
    EXPECT_EQ(RunScript("spawn-sleeper 600000\nPROMPT done\nexit\n"), RUN_OK);
    const std::string transcript = LoggedTranscript();
    const std::size_t at = transcript.find("sleeper: ");
    ASSERT_NE(at, std::string::npos) << transcript;
    EXPECT_TRUE(ProcessEnds(transcript.substr(at + 9)));
    const std::string note = HeldOutputNote(m_folder.Path() + "script.sql");
    EXPECT_THAT(transcript, ::testing::HasSubstr("done\n["));
    EXPECT_THAT(transcript, ::testing::EndsWith("] " + note + "\n"));
    EXPECT_EQ(m_view.m_rows.back(), note);
    EXPECT_FALSE(m_bStopRun);
}

} // namespace
