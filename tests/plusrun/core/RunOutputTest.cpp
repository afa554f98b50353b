/*
 * Checks RunOutput, which takes SQL*Plus output through Add and writes every byte to one
 * time-stamped log entry. It also shows rows through OutputRows and watches for the recognition
 * table's texts. Finish closes the run and sets the host's stop flag when given a recognised code.
 * Further tests cover counting error lines (IsErrorLine), keeping the line that denies a logon
 * (DeniesLogon, OutputRows::LogonDenied) and start failures. Logs are compared whole after Stamped
 * turns each stamp into "[T] ".
 */
#include "plusrun/core/RunOutput.h"
#include "plusrun/core/ErrorLines.h"
#include "plusrun/core/RunResult.h"
#include "plusrun/core/SessionLog.h"

#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/RecordingView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <string>
#include <string_view>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::EndsWith;
using ::testing::IsEmpty;

namespace {

// "12:34:56-78" or "12:34:56-789", the inside of a time stamp.
bool IsStamp(std::string_view text) {
    if (text.size() != 11 && text.size() != 12)
        return false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        const bool digit = c >= '0' && c <= '9';
        // Position 8 must be the dash; before it digits and colons pass, after it only digits,
        // e.g. "12:34:56-789".
        if (i == 8 ? c != '-' : !(digit || (i < 8 && c == ':')))
            return false;
    }
    return true;
}

// The log with each time stamp ("[12:34:56-78] ") as "[T] ", to be compared whole. (A
// regular expression would do, but GoogleTest's own engine, on Windows, lacks counts.)
std::string Stamped(const std::string& log) {
    std::string out;
    for (std::size_t i = 0; i < log.size();) {
        // The search runs from every i but is used only when log[i] is '[', so a bracket that
        // opens no stamp, such as "[x] ", is copied byte by byte.
        const std::size_t end = log.find("] ", i);
        if (log[i] == '[' && end != std::string::npos &&
            IsStamp(std::string_view(log).substr(i + 1, end - i - 1))) {
            out += "[T] ";
            i = end + 2;
        } else {
            out += log[i++];
        }
    }
    return out;
}

const std::string kStamp = "[T] ";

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
    // The log keeps the output exactly as read, with no line end added after "Commit complete.";
    // the blank line between gives no row.
    EXPECT_EQ(Stamped(m_folder.Read("plusrun.log")),
              kStamp + "\nTable created.\n\nCommit complete.");
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "Table created.", "Commit complete."));
    EXPECT_FALSE(m_bStopRun);
}

TEST_F(RunOutputTest, NoOutputLogsTheStampAloneAndShowsNothing) {
    RunOutput output(m_host);
    output.Finish(RUN_OK);
    EXPECT_EQ(Stamped(m_folder.Read("plusrun.log")), kStamp);
    EXPECT_THAT(m_view.m_rows, IsEmpty());
}

TEST_F(RunOutputTest, RecognisedTextIsReportedAndSetsTheStopFlagAtTheEnd) {
    RunOutput output(m_host);
    EXPECT_EQ(output.Add("\nORA-010"), RUN_OK);
    // The Add that completes the text reports the code, yet the stop flag stays down until Finish.
    EXPECT_EQ(output.Add("17: invalid username"), RUN_ORA_01017);
    EXPECT_FALSE(m_bStopRun);
    EXPECT_EQ(output.Finish(RUN_ORA_01017), RUN_ORA_01017);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "ORA-01017: invalid username"));
    EXPECT_THAT(m_folder.Read("plusrun.log"), EndsWith("] \nORA-01017: invalid username"));
}

TEST_F(RunOutputTest, NulBytesHideNothing) {
    // Every byte reaches the log; the rows leave the NUL bytes out and show what follows.
    RunOutput output(m_host);
    // Explicit lengths 9 and 15 keep the NUL bytes.
    EXPECT_EQ(output.Add(std::string("abc\0def\n\0", 9)), RUN_OK);
    EXPECT_EQ(output.Add(std::string("p\0ORA-01017: x", 15)), RUN_ORA_01017);
    output.Finish(RUN_ORA_01017);
    const std::string log = m_folder.Read("plusrun.log");
    // 24 = 9 + 15: the log holds every byte, NULs included.
    EXPECT_EQ(log.substr(log.find("] ") + 2), std::string("abc\0def\n\0p\0ORA-01017: x", 24));
    // The NULs drop out of the rows, so "\0p\0ORA-01017: x" shows as "pORA-01017: x".
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "abcdef", "pORA-01017: x"));
    EXPECT_TRUE(m_bStopRun);
}

TEST_F(RunOutputTest, ChunksAre4096BytesOfWhatIsRead) {
    // A recognised text drops everything after the chunk that completes it.
    const std::string read = std::string(5000, 'n') + "\nkept\n" + std::string(4096, 'k') +
                             "\nORA-01031" + std::string(8000, 'd');
    const std::size_t error = read.find("ORA-01031");
    // The text starts at 5000+6+4096+1 = 9103, inside the third 4096-byte chunk (8192 to 12288).
    ASSERT_TRUE(error > 2 * 4096 && error < 3 * 4096);
    RunOutput output(m_host);
    EXPECT_EQ(output.Add(read), RUN_ORA_01031);
    output.Finish(RUN_ORA_01031);
    const std::string log = m_folder.Read("plusrun.log");
    // Logging stops at 12288, the end of the chunk that completes the text; the 8000 bytes after
    // it are neither logged nor shown.
    EXPECT_EQ(log.substr(log.find("] ") + 2), read.substr(0, 3 * 4096));
    EXPECT_THAT(m_view.m_rows,
                ElementsAre("", std::string(5000, 'n'), "kept", std::string(4096, 'k'),
                            read.substr(error, 3 * 4096 - error)));
}

TEST_F(RunOutputTest, CountsErrorLinesThatDontStopTheRun) {
    RunOutput output(m_host);
    // Split across chunks, at the start of the output, after CR LF, without a line end.
    EXPECT_EQ(output.Add("ORA-00942: table or view does not exist\r\nPL"), RUN_OK);
    EXPECT_EQ(output.Add("S-00201: identifier\n  ORA-00001: indented\nSP2-0042: unknown\r\n"),
              RUN_OK);
    EXPECT_EQ(output.Add("xORA-01400 inside\nora-00001: lower case\nTNS-12541"), RUN_OK);
    output.Finish(RUN_OK);
    // Counted: ORA-00942, PLS-00201 split across Adds, SP2-0042 and TNS-12541 without a line end;
    // not counted: the indented, prefixed and lower-case lines.
    EXPECT_EQ(output.ErrorLines(), 4);
}

struct ErrorLineCase {
    const char* line;
    bool bCounts;
};

TEST(ErrorLineTest, PrefixesCountTextsOfTheTableDont) {
    // A line counts when it starts with one of these upper-case prefixes and a dash, but not when
    // it holds a table text that stops the run; ORA-01017 without its colon is not a table text
    // and counts.
    const ErrorLineCase cases[] = {
        {"ORA-00942: table or view does not exist", true},
        {"SP2-0734: unknown command", true},
        {"PLS-00201: identifier must be declared", true},
        {"TNS-12541: no listener", true},
        {"IMP-00017: following statement failed", true},
        {"EXP-00011: does not exist", true},
        {"ORA-01031: insufficient privileges", false}, // a text of the table stops the run
        {"SP2-0310: unable to open file", false},
        {"ORA-01017: invalid username/password", false},
        {"ORA-01017 without its colon", true},
        {"ERROR at line 1:", false},
        {"ORA", false},
        {" ORA-00942: indented", false},
    };
    for (const ErrorLineCase& c : cases)
        EXPECT_EQ(IsErrorLine(c.line), c.bCounts) << c.line;
}

TEST(ErrorLineTest, LogonDenialsAreTheirCodesAndTheNetworkErrors) {
    // Only ORA- with one of these codes and a colon denies a logon; the ORA-28002 warning, a TNS-
    // prefix or a missing colon does not.
    const ErrorLineCase cases[] = {
        {"ORA-01004: default username feature not supported; logon denied", true},
        {"ORA-01005: null password given; logon denied", true},
        {"ORA-01017: invalid username/password; logon denied", true},
        {"ORA-01045: user lacks CREATE SESSION privilege; logon denied", true},
        {"ORA-28000: the account is locked", true},
        {"ORA-28001: the password has expired", true},
        {"ORA-12541: TNS:no listener", true},
        {"ORA-12170: TNS:Connect timeout occurred", true},
        {"ORA-00942: table or view does not exist", false},
        {"ORA-28002: the password will expire within 7 days", false},
        {"ORA-1200x: not digits", false},
        {"ORA-12541 without its colon", false},
        {"TNS-12541: TNS:no listener", false},
        {"ORA-0100", false},
    };
    for (const ErrorLineCase& c : cases)
        EXPECT_EQ(DeniesLogon(c.line), c.bCounts) << c.line;
}

TEST(ErrorLineTest, TheFirstWholeLineThatDeniesTheLogonIsKept) {
    RecordingView view;
    OutputRows rows(view);
    rows.Add("ORA-00942: table or view does not exist\r\nERROR:\nORA-01005: null pass");
    rows.Add("word given; logon denied\r\nORA-28000: the account is locked\n");
    rows.Finish();
    // The denial is cut across two Adds yet kept whole, and the later ORA-28000 line does not
    // replace it.
    EXPECT_EQ(rows.LogonDenied(), "ORA-01005: null password given; logon denied");
    // ORA-00942, ORA-01005 and ORA-28000 count; "ERROR:" has no prefix.
    EXPECT_EQ(rows.ErrorLines(), 3);
}

TEST(ErrorLineTest, LineShownInPiecesCountsOnce) {
    RecordingView view;
    OutputRows rows(view);
    rows.Add("ORA-00942: " + std::string(3 * OutputRows::kLongestRow, 'x'));
    rows.Add("\nORA-00942: again " + std::string(2 * OutputRows::kLongestRow, 'y'));
    rows.Finish();
    EXPECT_EQ(rows.ErrorLines(), 2);
    // The first line needs 4 rows and the second 3, with the separator 8 rows, yet each line
    // counts as one error line.
    EXPECT_EQ(view.m_rows.size(), 1u + 4 + 3);
}

TEST_F(RunOutputTest, EntriesFollowEachOther) {
    RunOutput first(m_host);
    first.Add("one");
    first.Finish(RUN_OK);
    RunOutput second(m_host);
    second.Add("two\n");
    second.Finish(RUN_OK);
    // Each RunOutput writes its own stamp, so "one", lacking a line end, runs straight into the
    // next stamp; each run also gets its own separator row.
    EXPECT_EQ(Stamped(m_folder.Read("plusrun.log")), kStamp + "one" + kStamp + "two\n");
    EXPECT_THAT(m_view.m_rows, ElementsAre("", "one", "", "two"));
}

TEST_F(RunOutputTest, StartFailureSaysWhichProgramAndWhy) {
    EXPECT_EQ(HandOffStartFailure(m_host, "/ora/bin/sqlplus: No such file or directory"),
              RUN_START_FAILED);
    EXPECT_TRUE(m_bStopRun);
    EXPECT_EQ(Stamped(m_folder.Read("plusrun.log")),
              kStamp + "SQL*Plus could not be started: /ora/bin/sqlplus: No such file or "
                       "directory\n");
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
