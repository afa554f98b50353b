#include "odbcrun/core/errorlog/ErrorLog.h"

#include "odbcrun/core/text/TextCodec.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <csignal>
#include <filesystem>
#ifndef _WIN32
#include <sys/resource.h>
#include <sys/stat.h>
#endif
#include <vector>

using namespace odbcrun;

namespace {

std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class ErrorLogTest : public testing::Test {
protected:
    std::string Bytes() const { return ScratchFolder::ReadFile(m_path); }

    ScratchFolder m_folder;
    std::string m_path = m_folder.File("qld_error.log");
    std::u16string m_log = U16(m_path);
    std::vector<std::u16string> m_boxes;
    ErrorLogFailed m_onFailed = [this](const std::u16string& text) { m_boxes.push_back(text); };
};

TEST_F(ErrorLogTest, NewFileStartsWithMarkAndAppendsWithoutASecond) {
    const std::u16string message = u"Invalid object name 'x'.,42S02,208";
    EXPECT_EQ(WriteErrorLog(m_log, u"/* ===== File 'a.sql' ===== */", nullptr), 0);
    EXPECT_EQ(WriteErrorLog(m_log, u"select 1\r\nfrom x", &message), 0);
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File 'a.sql' ===== */\r\n"
                                            u"select 1\r\nfrom x\r\n"
                                            u"/* Invalid object name 'x'.,42S02,208 */\r\n"));
    EXPECT_TRUE(m_boxes.empty());
}

TEST_F(ErrorLogTest, MarkOnlyWhereTheFileIsEmpty) {
    struct Case {
        const char* name;
        std::string before;
        std::string after;
    } cases[] = {
        {"empty file", "", "\xFF\xFE" + Utf16Le(u"t\r\n")},
        {"other content, any encoding", "abc", "abc" + Utf16Le(u"t\r\n")},
    };
    for (const Case& c : cases) {
        m_folder.Write("qld_error.log", c.before);
        EXPECT_EQ(WriteErrorLog(m_log, u"t", nullptr), 0) << c.name;
        EXPECT_EQ(Bytes(), c.after) << c.name;
    }
}

TEST_F(ErrorLogTest, TextOutsideTheBasicPlaneKeepsItsSurrogates) {
    ASSERT_EQ(WriteErrorLog(m_log, u"caf\u00e9 \U0001F600", nullptr), 0);
    EXPECT_EQ(Bytes(), std::string("\xFF\xFE"
                                   "c\0a\0f\0\xE9\0 \0\x3D\xD8\x00\xDE\r\0\n\0",
                                   20));
}

TEST_F(ErrorLogTest, OpenFailureIsReportedWithPathAndErrno) {
    const std::u16string missing = U16(m_folder.File("no-such-folder/x.log"));
    const std::u16string message = u"m";
    ErrorLogFailure failure;
    EXPECT_EQ(WriteErrorLog(missing, u"t", &message, &failure), -1);
    EXPECT_EQ(failure.m_nErrorCode, ENOENT);
    EXPECT_EQ(ErrorLogFailedText(missing, failure),
              u"Could not open or create log file:\n" + missing + u"\nError code " +
                  U16(std::to_string(ENOENT)) + u"\nNo such file or directory");
    // Without a place for the reason it is no crash.
    EXPECT_EQ(WriteErrorLog(missing, u"t", nullptr), -1);
}

#ifndef _WIN32 // FIFOs, /dev and file-size limits are POSIX's alone
TEST_F(ErrorLogTest, FailedWriteIsNotSuccess) {
    // /dev/full opens, and every write to it fails for want of space.
    ErrorLogFailure failure;
    EXPECT_EQ(WriteErrorLog(u"/dev/full", u"t", nullptr, &failure), -1);
    EXPECT_EQ(failure.m_nErrorCode, ENOSPC);
    EXPECT_EQ(failure.m_strReason, u"No space left on device");
}

// A write the file system cuts short (here the file-size limit, which lets part of a write
// through and refuses the rest) is taken back: the log holds whole records only.
TEST_F(ErrorLogTest, ARecordCutShortIsTakenBack) {
    const std::u16string message = u"a message long enough to pass the limit";
    ASSERT_EQ(WriteErrorLog(m_log, u"first", &message), 0);
    const std::string before = Bytes();

    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    const auto previous = std::signal(SIGXFSZ, SIG_IGN);
    rlimit limited = saved;
    limited.rlim_cur = before.size() + 10;
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limited), 0);
    ErrorLogFailure failure;
    const int result = WriteErrorLog(m_log, u"second", &message, &failure);
    setrlimit(RLIMIT_FSIZE, &saved);
    std::signal(SIGXFSZ, previous);

    EXPECT_EQ(result, -1);
    EXPECT_EQ(failure.m_nErrorCode, EFBIG);
    EXPECT_EQ(Bytes(), before);
    EXPECT_EQ(WriteErrorLog(m_log, u"third", &message), 0);
    EXPECT_EQ(Bytes(), before + Utf16Le(u"third\r\n/* " + message + u" */\r\n"));
}

// What is no file is refused without being opened: opening a FIFO for writing would wait
// for a reader for ever.
TEST_F(ErrorLogTest, WhatIsNoFileIsRefusedAtOnce) {
    const std::string fifo = m_folder.File("fifo.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    ErrorLogFailure failure;
    EXPECT_EQ(WriteErrorLog(U16(fifo), u"t", nullptr, &failure), -1);
    EXPECT_EQ(failure.m_strReason, u"it is a FIFO (named pipe), not a regular file");
    EXPECT_EQ(WriteErrorLog(U16(m_folder.Path()), u"t", nullptr, &failure), -1);
    EXPECT_EQ(failure.m_nErrorCode, EISDIR);
    // A device that takes writes is a log like any other.
    EXPECT_EQ(WriteErrorLog(u"/dev/null", u"t", nullptr), 0);
}

// Asked before a run: a log that can't be created or appended is named with the reason,
// and trying leaves nothing behind.
TEST_F(ErrorLogTest, ProblemsAreFoundBeforeARun) {
    m_folder.Write("plain", "x");
    const std::string fifo = m_folder.File("fifo.log");
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    struct Case {
        std::string path;
        std::u16string problem;
    } cases[] = {
        {m_path, u""},
        {"/dev/null", u""},
        {m_folder.File("missing/x.log"), u"No such file or directory"},
        {m_folder.File("plain/x.log"), u"Not a directory"},
        {m_folder.Path(), u"Is a directory"},
        {fifo, u"it is a FIFO (named pipe), not a regular file"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ErrorLogProblem(U16(c.path)), c.problem) << c.path;
    EXPECT_FALSE(std::filesystem::exists(m_path));
}
#endif

// However many records are lost, the user hears of it once, and the count and the reason
// are kept for the end of the run.
TEST_F(ErrorLogTest, ALogThatFailsIsToldOnceAndCounted) {
    ErrorLogRecorder recorder(u"/dev/full", m_onFailed);
    bool firstFailure = true;
    const std::u16string script = u"/out/a.sql";
    for (int i = 0; i < 5; ++i)
        recorder.Log(&firstFailure, &script, u"insert", u"e");
    EXPECT_EQ(recorder.Logged(), 0);
    EXPECT_EQ(recorder.NotLogged(), 5);
    EXPECT_EQ(recorder.Problem(), u"No space left on device");
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], u"Could not open or create log file:\n/dev/full\nError code " +
                              U16(std::to_string(ENOSPC)) + u"\nNo space left on device");
    // The header was never written, so the script's next record still brings it.
    EXPECT_TRUE(firstFailure);

    ErrorLogRecorder working(m_log, m_onFailed);
    working.Log(&firstFailure, &script, u"insert", u"e");
    EXPECT_EQ(working.Logged(), 1);
    EXPECT_EQ(working.NotLogged(), 0);
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File '/out/a.sql' ===== */\r\n"
                                            u"insert\r\n/* e */\r\n"));
}

TEST_F(ErrorLogTest, HeaderOncePerScriptNeverForADataFile) {
    const std::u16string script = u"C:\\out\\t1.sql";
    bool firstFailure = true;
    LogFailure(m_log, &firstFailure, &script, u"insert 1", u"e1");
    EXPECT_FALSE(firstFailure);
    LogFailure(m_log, &firstFailure, &script, u"insert 2", u"e2");
    LogFailure(m_log, nullptr, nullptr, u"BULK INSERT dbo.[t]", u"e3");
    firstFailure = true; // the same script in a later run gets its header again
    LogFailure(m_log, &firstFailure, &script, u"insert 1", u"e4");

    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File 'C:\\out\\t1.sql' ===== */\r\n"
                                            u"insert 1\r\n/* e1 */\r\n"
                                            u"insert 2\r\n/* e2 */\r\n"
                                            u"BULK INSERT dbo.[t]\r\n/* e3 */\r\n"
                                            u"/* ===== File 'C:\\out\\t1.sql' ===== */\r\n"
                                            u"insert 1\r\n/* e4 */\r\n"));
}

TEST_F(ErrorLogTest, EmptyPathWritesNothing) {
    bool firstFailure = true;
    const std::u16string script = u"a.sql";
    LogFailure(u"", &firstFailure, &script, u"insert 1", u"e");
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(ErrorLogTest, UnwritableLogWritesNeitherHeaderNorRecord) {
    const std::u16string missing = U16(m_folder.File("gone/x.log"));
    bool firstFailure = true;
    const std::u16string script = u"a.sql";
    ErrorLogFailure failure;
    EXPECT_FALSE(LogFailure(missing, &firstFailure, &script, u"insert 1", u"e", &failure));
    EXPECT_EQ(failure.m_nErrorCode, ENOENT);
    EXPECT_TRUE(firstFailure);
}

} // namespace

namespace {

// The log is meant to be repaired and run again: nothing in a message or a script's path
// may end its comment early or open a nested one, while the statement itself stays as it
// failed.
TEST_F(ErrorLogTest, MessagesAndPathsCannotLeaveTheirComments) {
    struct Case {
        std::u16string text, safe;
    } cases[] = {
        {u"near '*/ drop table x'", u"near '* / drop table x'"},
        {u"/* nested", u"/ * nested"},
        {u"**/", u"** /"},
        {u"*/*/", u"* / * /"},
        {u"a / b * c", u"a / b * c"},
        {u"", u""},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(CommentSafe(c.text), c.safe) << ToUtf8(c.text);
    }

    const std::u16string message = u"syntax error at '*/ x',42601,1";
    const std::u16string path = u"/data/odd*/name.sql";
    bool first = true;
    EXPECT_TRUE(LogFailure(m_log, &first, &path, u"select /* x */ 1", message));
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File '/data/odd* /name.sql' ===== */\r\n"
                                            u"select /* x */ 1\r\n"
                                            u"/* syntax error at '* / x',42601,1 */\r\n"));
}

// A path that kept a byte that is not UTF-8 is named the way it is shown.
TEST_F(ErrorLogTest, AHeaderShowsAKeptByteAsLatin1) {
    const std::u16string path = u"/data/caf\xDCE9.sql";
    bool first = true;
    EXPECT_TRUE(LogFailure(m_log, &first, &path, u"x", u"m"));
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File '/data/caf\u00e9.sql' ===== */\r\n"
                                            u"x\r\n/* m */\r\n"));
    EXPECT_FALSE(LogFailure(u"", &first, &path, u"x", u"m"));
}

} // namespace

// A batch cut short by a lost connection or a cancel is logged as left to --resume: under
// its script's header, as comment lines a rerun reads back but never sends; every other
// failure is a record of its own.
TEST_F(ErrorLogTest, ABatchCutShortIsLoggedAsLeftToResume) {
    const struct {
        const char* name;
        bool lost;
        Outcome failure;
        std::u16string why;
    } cases[] = {
        {"lost connection",
         true,
         {1, {{u"08S01", 0, u"server closed the connection"}}, {}, {}},
         u"connection lost"},
        {"cancel by SQLSTATE", false, {1, {{u"HY008", 0, u"canceling"}}, {}, {}}, u"cancelled"},
        {"cancelled by someone",
         false,
         {1, {{u"57014", 0, u"canceling"}}, {}, u"the user"},
         u"cancelled"},
        {"a failure of the batch", false, {1, {{u"42601", 1, u"syntax error"}}, {}, {}}, u""},
        {"HY008 in the message only", false, {1, {{u"42601", 1, u"text,HY008,0"}}, {}, {}}, u""},
        {"HY008 not first", false, {1, {{u"42601", 1, u"a"}, {u"HY008", 0, u"b"}}, {}, {}}, u""},
        {"no record", false, {1, {}, {}, {}}, u""},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(CutShortReason(c.lost, c.failure), c.why) << c.name;
    }
    const std::u16string script = u"/out/a.sql";
    bool firstFailure = true;
    ErrorLogRecorder recorder(m_log, m_onFailed);
    recorder.Log(&firstFailure, &script, u"insert 1\r\ninsert 2", u"lost,08S01,0",
                 u"connection lost");
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File '/out/a.sql' ===== */\r\n"
                                            u"/* ===== Left to --resume: connection lost; not "
                                            u"rerun from this log ===== */\r\n"
                                            u"-- insert 1\r\n-- insert 2\r\n"
                                            u"/* lost,08S01,0 */\r\n"));
    EXPECT_EQ(recorder.Logged(), 1);
    EXPECT_FALSE(firstFailure);
}
