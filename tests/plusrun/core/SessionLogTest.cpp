#include "plusrun/core/SessionLog.h"

#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

using namespace plusrun;

namespace {

struct StampCase {
    int h, m, s, ms;
    const char* expected;
};

TEST(SessionLogTest, StampFormat) {
    const StampCase cases[] = {
        {9, 5, 3, 7, "[09:05:03-07] "},
        {14, 30, 59, 123, "[14:30:59-123] "},
        {0, 0, 0, 0, "[00:00:00-00] "},
        {23, 59, 59, 999, "[23:59:59-999] "},
    };
    for (const StampCase& c : cases)
        EXPECT_EQ(FormatLogStamp(c.h, c.m, c.s, c.ms), c.expected);
}

TEST(SessionLogTest, StampIsUtc) {
    using namespace std::chrono;
    // 2024-03-01 14:30:59.123 UTC.
    const sys_days day = year{2024} / March / 1;
    const auto time = day + hours{14} + minutes{30} + seconds{59} + milliseconds{123};
    EXPECT_EQ(LogStamp(time), "[14:30:59-123] ");
}

TEST(SessionLogTest, EntriesAreStampAndTextWithNothingAfter) {
    ScratchFolder folder;
    folder.Write("plusrun.log", "old content that opening empties");
    SessionLog log;
    ASSERT_TRUE(log.Open(folder.Path() + "plusrun.log"));
    WriteLog(&log, "first\r\nline");
    WriteLog(&log, "");
    BeginLogEntry(&log);
    AppendLogEntry(&log, "in ");
    AppendLogEntry(&log, std::string("pieces\0kept", 11));
    EndLogEntry(&log);
    // Flushed after every entry: readable while the log is still open.
    const std::string content = folder.Read("plusrun.log");
    const std::string stamp = R"(\[\d\d:\d\d:\d\d-\d{2,3}\] )";
    EXPECT_TRUE(std::regex_match(content, std::regex(stamp + "first\r\nline" + stamp + stamp +
                                                     std::string("in pieces\0kept", 14))))
        << content;
    EXPECT_FALSE(log.WriteFailed());
}

TEST(SessionLogTest, NoLogWritesNothing) {
    WriteLog(nullptr, "text");
    SessionLog closed;
    WriteLog(&closed, "text");
    EXPECT_FALSE(closed.WriteFailed());
}

TEST(SessionLogTest, FolderThatDoesNotExistCantBeOpened) {
    ScratchFolder folder;
    SessionLog log;
    EXPECT_FALSE(log.Open(folder.Path() + "missing/plusrun.log"));
    EXPECT_FALSE(log.IsOpen());
}

TEST(SessionLogTest, FailedWriteIsReported) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    SessionLog log;
    ASSERT_TRUE(log.Open("/dev/full"));
    WriteLog(&log, "text");
    EXPECT_TRUE(log.WriteFailed());
}

} // namespace
