/*
 * Checks SessionLog and its free helpers. Entries are formatted as a UTC stamp "[hh:mm:ss-ms] "
 * followed by the raw text. Writes to a null or closed log are ignored and record no failure. Open
 * fails when the folder is missing, and write failures are reported. A plain Open first moves
 * earlier logs aside to numbered copies, while opening to add to the log moves nothing.
 */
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

// Milliseconds take at least two digits (7 becomes "07", 123 stays "123"), and the other fields
// always take two.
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
    // A sys_days time point counts from UTC, so the stamp shows 14:30 whatever the local time zone
    // is.
    const auto time = day + hours{14} + minutes{30} + seconds{59} + milliseconds{123};
    EXPECT_EQ(LogStamp(time), "[14:30:59-123] ");
}

// Entries get no line end of their own: a CR LF inside the text is kept, an empty text leaves a
// bare stamp, and embedded NULs pass through. Begin, Append and End build a single entry with one
// stamp. Because the old content was moved aside, the whole file must match.
TEST(SessionLogTest, EntriesAreStampAndTextWithNothingAfter) {
    ScratchFolder folder;
    folder.Write("plusrun.log", "old content that opening keeps aside");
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
    // The millisecond part is 2 or 3 digits, as StampFormat shows.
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

// /dev/full opens normally but rejects every write, so the failure shows up only when the entry is
// flushed.
TEST(SessionLogTest, FailedWriteIsReported) {
    if (!std::filesystem::exists("/dev/full"))
        GTEST_SKIP() << "no /dev/full here";
    SessionLog log;
    ASSERT_TRUE(log.Open("/dev/full"));
    WriteLog(&log, "text");
    EXPECT_TRUE(log.WriteFailed());
}

} // namespace

// A plain open keeps the previous log as PATH.1, the one before as PATH.2 and so on, dropping
// the oldest past kKeptLogs; an open that adds to the log moves nothing.
TEST(SessionLogTest, OpeningKeepsThePreviousLogsAside) {
    // With K = kKeptLogs, run K+2 is the last. Afterwards plusrun.log holds run K+2 and
    // plusrun.log.n holds run K+2-n; for example, .1 holds run K+1. No copy numbered K+1 is kept.
    ScratchFolder folder;
    const std::string path = folder.Path() + "plusrun.log";
    for (int run = 1; run <= kKeptLogs + 2; ++run) {
        SessionLog log;
        ASSERT_TRUE(log.Open(path));
        log.Write("run " + std::to_string(run));
        log.Close();
    }
    const int last = kKeptLogs + 2;
    EXPECT_EQ(folder.Read("plusrun.log"), "run " + std::to_string(last));
    for (int n = 1; n <= kKeptLogs; ++n)
        EXPECT_EQ(folder.Read("plusrun.log." + std::to_string(n)),
                  "run " + std::to_string(last - n))
            << n;
    EXPECT_FALSE(std::filesystem::exists(path + "." + std::to_string(kKeptLogs + 1)));

    SessionLog added;
    // Opening with true appends to the current log and leaves plusrun.log.1 where it was.
    ASSERT_TRUE(added.Open(path, true));
    added.Write(" and more");
    added.Close();
    EXPECT_EQ(folder.Read("plusrun.log"), "run " + std::to_string(last) + " and more");
    EXPECT_EQ(folder.Read("plusrun.log.1"), "run " + std::to_string(last - 1));
}

// A missing log, or a gap in the kept ones, moves what there is and nothing else.
TEST(SessionLogTest, KeepingAsideWithGapsAndNoLog) {
    ScratchFolder folder;
    const std::string path = folder.Path() + "plusrun.log";
    // With no log present, nothing is created. Later, with the log and .2 present, .2 moves to .3
    // and the log moves to .1, and no .2 is made from nothing.
    KeepPreviousLogs(path, 3);
    EXPECT_FALSE(std::filesystem::exists(path + ".1"));
    folder.Write("plusrun.log", "now");
    folder.Write("plusrun.log.2", "older");
    KeepPreviousLogs(path, 3);
    EXPECT_FALSE(std::filesystem::exists(path));
    EXPECT_EQ(folder.Read("plusrun.log.1"), "now");
    EXPECT_FALSE(std::filesystem::exists(path + ".2"));
    EXPECT_EQ(folder.Read("plusrun.log.3"), "older");
}
