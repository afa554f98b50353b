#include "tests/plusrun/sys/RunSqlPlusFixture.h"

#include <windows.h>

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
    const HANDLE sleeper =
        OpenProcess(SYNCHRONIZE, FALSE, static_cast<DWORD>(std::stoul(transcript.substr(at + 9))));
    if (sleeper != nullptr) {
        // The job is ended at once; the process may take a moment to be gone.
        EXPECT_EQ(WaitForSingleObject(sleeper, 10000), WAIT_OBJECT_0);
        CloseHandle(sleeper);
    }
}

} // namespace
