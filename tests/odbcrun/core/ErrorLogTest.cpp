#include "odbcrun/core/ErrorLog.h"

#include "Utf16Bytes.h"
#include "odbcrun/core/TextCodec.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <filesystem>
#include <vector>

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
    ErrorLogOpenFailed m_onOpenFailed = [this](const std::u16string& text) {
        m_boxes.push_back(text);
    };
};

TEST_F(ErrorLogTest, NewFileStartsWithMarkAndAppendsWithoutASecond) {
    const std::u16string message = u"Invalid object name 'x'.,42S02,208";
    EXPECT_EQ(WriteErrorLog(m_log, u"/* ===== File 'a.sql' ===== */", nullptr, m_onOpenFailed), 0);
    EXPECT_EQ(WriteErrorLog(m_log, u"select 1\r\nfrom x", &message, m_onOpenFailed), 0);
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
        EXPECT_EQ(WriteErrorLog(m_log, u"t", nullptr, m_onOpenFailed), 0) << c.name;
        EXPECT_EQ(Bytes(), c.after) << c.name;
    }
}

TEST_F(ErrorLogTest, TextOutsideTheBasicPlaneKeepsItsSurrogates) {
    ASSERT_EQ(WriteErrorLog(m_log, u"caf\u00e9 \U0001F600", nullptr, m_onOpenFailed), 0);
    EXPECT_EQ(Bytes(), std::string("\xFF\xFE"
                                   "c\0a\0f\0\xE9\0 \0\x3D\xD8\x00\xDE\r\0\n\0",
                                   20));
}

TEST_F(ErrorLogTest, OpenFailureIsReportedWithPathAndErrno) {
    const std::u16string missing = U16(m_folder.File("no-such-folder/x.log"));
    const std::u16string message = u"m";
    EXPECT_EQ(WriteErrorLog(missing, u"t", &message, m_onOpenFailed), -1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], u"Could not open or create log file:\n" + missing + u"\nError code " +
                              U16(std::to_string(ENOENT)));
    // No callback is no crash.
    EXPECT_EQ(WriteErrorLog(missing, u"t", nullptr, nullptr), -1);
}

TEST_F(ErrorLogTest, FailedWriteIsNotSuccess) {
    // /dev/full opens, and every write to it fails for want of space.
    EXPECT_EQ(WriteErrorLog(u"/dev/full", u"t", nullptr, m_onOpenFailed), -1);
    ASSERT_EQ(m_boxes.size(), 1u);
    EXPECT_EQ(m_boxes[0], u"Could not open or create log file:\n/dev/full\nError code " +
                              U16(std::to_string(ENOSPC)));
}

TEST_F(ErrorLogTest, HeaderOncePerScriptNeverForADataFile) {
    const std::u16string script = u"C:\\out\\t1.sql";
    bool firstFailure = true;
    LogFailure(m_log, &firstFailure, &script, u"insert 1", u"e1", m_onOpenFailed);
    EXPECT_FALSE(firstFailure);
    LogFailure(m_log, &firstFailure, &script, u"insert 2", u"e2", m_onOpenFailed);
    LogFailure(m_log, nullptr, nullptr, u"BULK INSERT dbo.[t]", u"e3", m_onOpenFailed);
    firstFailure = true; // the same script in a later run gets its header again
    LogFailure(m_log, &firstFailure, &script, u"insert 1", u"e4", m_onOpenFailed);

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
    LogFailure(u"", &firstFailure, &script, u"insert 1", u"e", m_onOpenFailed);
    EXPECT_TRUE(m_boxes.empty());
    EXPECT_FALSE(std::filesystem::exists(m_path));
}

TEST_F(ErrorLogTest, UnwritableLogReportsHeaderAndRecordEach) {
    const std::u16string missing = U16(m_folder.File("gone/x.log"));
    bool firstFailure = true;
    const std::u16string script = u"a.sql";
    LogFailure(missing, &firstFailure, &script, u"insert 1", u"e", m_onOpenFailed);
    EXPECT_EQ(m_boxes.size(), 2u);
    EXPECT_FALSE(firstFailure);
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
    EXPECT_TRUE(LogFailure(m_log, &first, &path, u"select /* x */ 1", message, m_onOpenFailed));
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File '/data/odd* /name.sql' ===== */\r\n"
                                            u"select /* x */ 1\r\n"
                                            u"/* syntax error at '* / x',42601,1 */\r\n"));
}

// A path that kept a byte that is not UTF-8 is named the way it is shown.
TEST_F(ErrorLogTest, AHeaderShowsAKeptByteAsLatin1) {
    const std::u16string path = u"/data/caf\xDCE9.sql";
    bool first = true;
    EXPECT_TRUE(LogFailure(m_log, &first, &path, u"x", u"m", m_onOpenFailed));
    EXPECT_EQ(Bytes(), "\xFF\xFE" + Utf16Le(u"/* ===== File '/data/caf\u00e9.sql' ===== */\r\n"
                                            u"x\r\n/* m */\r\n"));
    EXPECT_FALSE(LogFailure(u"", &first, &path, u"x", u"m", m_onOpenFailed));
}

} // namespace
