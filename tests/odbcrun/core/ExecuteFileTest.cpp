/*
 * Tests ExecuteFile, which reads a script, decodes it by byte-order mark or else as UTF-8 with a
 * fall-back to Windows-1252, splits it at "go" lines and reports each step to a RecordingSteps
 * sink as lines such as "Begin", "Execute:<batch>", "Commit", "Progress N" and "End". The fixture
 * writes the bytes to a scratch folder and runs ExecuteFile with a run-state atomic that a step
 * hook can set to request a stop. Its helpers filter the recorded steps down to batches or
 * progress lines. Further tests cover open and read failures, the optional ScriptContent size and
 * hash, and BulkInsertStatement for data files.
 */
#include "odbcrun/core/script/ExecuteFile.h"

#include "odbcrun/core/text/TextCodec.h"

#include "RecordingSteps.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/Utf16Bytes.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <random>

using namespace odbcrun;

namespace {

using Steps = std::vector<std::string>;

// Widens each byte to one code unit, so it is only meant for the ASCII paths the tests build.
std::u16string U16(const std::string& ascii) {
    return std::u16string(ascii.begin(), ascii.end());
}

class ExecuteFileTest : public testing::Test {
protected:
    // Runs the script holding bytes and returns its steps.
    Steps Run(std::string_view bytes, int* result = nullptr) {
        // Every call writes under the same name, script.sql, so a test can call Run several times
        // with different bytes.
        const std::string path = m_folder.Write("script.sql", bytes);
        RecordingSteps steps;
        // Copied before the run so a test can react to a step while it happens, for example by
        // setting m_runState.
        steps.onStep = m_onStep;
        const int r = ExecuteFile(U16(path), steps, m_runState);
        if (result) {
            *result = r;
        }
        return steps.steps;
    }

    // The batches only, without Begin, Commit, Progress and End.
    Steps Batches(std::string_view bytes) {
        Steps batches;
        for (const std::string& step : Run(bytes)) {
            // rfind at position 0 is a starts-with test; substr(8) drops the eight characters of
            // "Execute:".
            if (step.rfind("Execute:", 0) == 0) {
                batches.push_back(step.substr(8));
            }
        }
        return batches;
    }

    Steps ProgressOf(std::string_view bytes) {
        Steps progress;
        for (const std::string& step : Run(bytes)) {
            if (step.rfind("Progress", 0) == 0) {
                progress.push_back(step);
            }
        }
        return progress;
    }

    ScratchFolder m_folder;
    // Zero lets the run go on; the stop test sets it to 1 inside a step hook, and ExecuteFile then
    // returns EXECUTE_FILE_STOPPED.
    std::atomic<int> m_runState{0};
    std::function<void(const std::string&)> m_onStep;
};

TEST_F(ExecuteFileTest, ScriptStepsRunFromBeginToEnd) {
    // The -9 sentinel proves that Run wrote the result.
    int result = -9;
    // The first batch ends at byte 7 of 8: the bar moves there.
    EXPECT_EQ(Run("a\r\ngo\r\nb", &result),
              (Steps{"Begin", "Execute:a", "Commit", "Progress 87", "Execute:b", "Commit", "End"}));
    EXPECT_EQ(result, EXECUTE_FILE_OK);
    // An empty file still gets Begin, Commit and End, and the last or only batch is followed by no
    // Progress step.
    EXPECT_EQ(Run(""), (Steps{"Begin", "Commit", "End"}));
    EXPECT_EQ(Run("x"), (Steps{"Begin", "Execute:x", "Commit", "End"}));
}

TEST_F(ExecuteFileTest, DecodesByMarkOrBytes) {
    struct Case {
        const char* name;
        std::string bytes;
        std::string batch; // UTF-8
    } cases[] = {
        {"UTF-16 after FF FE", "\xFF\xFE" + Utf16Le(u"caf\u00e9 \U0001F600\r\n"),
         "caf\xC3\xA9 \xF0\x9F\x98\x80"},
        {"UTF-8 mark dropped",
         "\xEF\xBB\xBF"
         "caf\xC3\xA9",
         "caf\xC3\xA9"},
        {"valid UTF-8 without mark", "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80",
         "caf\xC3\xA9 \xE2\x82\xAC \xF0\x9F\x98\x80"},
        {"Windows-1252", "caf\xE9 \x80 \x81 \x9F", "caf\xC3\xA9 \xE2\x82\xAC \xC2\x81 \xC5\xB8"},
        {"UTF-8 mark, then an invalid byte kept as ISO 8859-1",
         "\xEF\xBB\xBF"
         "a\xE9",
         "a\xC3\xA9"},
        {"FE FF is no mark",
         "\xFE\xFF"
         "a",
         "\xC3\xBE\xC3\xBF"
         "a"},
        {"one byte", "z", "z"},
    };
    // Each case must decode to exactly one batch; the case name tags a failure.
    for (const Case& c : cases) {
        EXPECT_EQ(Batches(c.bytes), Steps{c.batch}) << c.name;
    }
}

TEST_F(ExecuteFileTest, OneInvalidByteLateMakesTheWholeFileWindows1252) {
    // The look ahead starts at the first high byte, crosses read buffers, and the reading
    // goes on where it stopped.
    const std::string ascii(100000, 'a');
    // The valid pair C3 A9 comes 200000 bytes before the lone E9, so the UTF-8 guess must be
    // withdrawn for the whole file, and the pair becomes the two characters C3 83 C2 A9.
    const Steps batches = Batches(ascii + "\xC3\xA9" + ascii + "\xE9");
    ASSERT_EQ(batches.size(), 1u);
    EXPECT_EQ(batches[0], ascii + "\xC3\x83\xC2\xA9" + ascii + "\xC3\xA9");
}

TEST_F(ExecuteFileTest, UnfinishedUtf8AtTheEndIsKept) {
    // Valid UTF-8 up to a sequence cut short by the end of the file: not UTF-8 throughout.
    EXPECT_EQ(Batches("\xC3\xA9\xE2\x82"), Steps{"\xC3\x83\xC2\xA9\xC3\xA2\xE2\x80\x9A"});
}

TEST_F(ExecuteFileTest, SequencesSplitAcrossBuffersDecodeWhole) {
    // Mixed widths, so that read buffers and pieces end inside sequences somewhere.
    std::string utf8;
    std::u16string expected;
    // Each group is 10 bytes (widths 1, 2, 3 and 4), and a line feed follows every 50th group, so
    // sequence boundaries fall at varied offsets.
    for (int i = 0; i < 40000; ++i) {
        utf8 += "a\xC3\xA9\xE2\x82\xAC\xF0\x9F\x98\x80";
        expected += u"a\u00e9\u20ac\U0001F600";
        if (i % 50 == 49) {
            utf8 += "\n";
            expected += u"\r\n";
        }
    }
    // The last group (i = 39999) also gets a line end, which the batch does not keep.
    expected.resize(expected.size() - 2);
    for (const std::string& bytes : {utf8, "\xEF\xBB\xBF" + utf8}) {
        const Steps batches = Batches(bytes);
        ASSERT_EQ(batches.size(), 1u);
        EXPECT_EQ(batches[0], ToUtf8(expected));
    }
    // In UTF-16 the line ends are already CR LF, and the trailing one is again not part of the
    // batch.
    const std::u16string utf16 = expected + u"\r\n";
    EXPECT_EQ(Batches("\xFF\xFE" + Utf16Le(utf16)), Steps{ToUtf8(expected)});
}

TEST_F(ExecuteFileTest, OddByteOfUtf16IsShownNotDropped) {
    // The odd last byte after FF FE becomes U+FFFD (EF BF BD) rather than being lost.
    EXPECT_EQ(Batches("\xFF\xFE" + Utf16Le(u"ab") + "c"), Steps{"ab\xEF\xBF\xBD"});
}

// n lines of 99 ASCII characters and a line feed.
std::string AsciiLines(size_t n) {
    std::string text;
    for (size_t i = 0; i < n; ++i) {
        text += std::string(99, 'x') + "\n";
    }
    return text;
}

// Progress comes every 10000 code units: 300 lines of 100 are 30000, giving 33, 66 and 100, while
// 99 lines (9900) give none.
TEST_F(ExecuteFileTest, ProgressByCodeUnitsOrBytes) {
    const Steps thirds{"Progress 33", "Progress 66", "Progress 100"};
    EXPECT_EQ(ProgressOf("\xFF\xFE" + Utf16Le(U16(AsciiLines(300)))), thirds);
    EXPECT_EQ(ProgressOf("\xFF\xFE" + Utf16Le(U16(AsciiLines(99)))), Steps{});
    std::string cp1252 = AsciiLines(300);
    cp1252[5] = '\xE9';
    // One high byte forces Windows-1252, one byte per character, so 30000 bytes still give thirds.
    EXPECT_EQ(ProgressOf(cp1252), thirds);
    // UTF-8: 10000 two-byte characters, then 10000 ASCII ones. By code units the first
    // interval would be half of the text; by bytes it is two thirds.
    std::string utf8;
    for (int i = 0; i < 10000; ++i) {
        utf8 += "\xC3\xA9";
    }
    utf8 += std::string(10000, 'y');
    // After 10000 characters the reader has used 20000 of 30000 bytes, giving 66; with the
    // three-byte mark it is 20003 of 30003, still 66.
    EXPECT_EQ(ProgressOf(utf8), (Steps{"Progress 66", "Progress 100"}));
    EXPECT_EQ(ProgressOf("\xEF\xBB\xBF" + utf8), (Steps{"Progress 66", "Progress 100"}));
}

TEST_F(ExecuteFileTest, ReadsTheWholeOfALargeScript) {
    // Many megabytes, batches of a few hundred lines: every one of them arrives.
    std::string script;
    // 300 lines per batch, each ending in "go", then a last batch with no "go" of its own, so 121
    // batches.
    const int kBatches = 120;
    for (int b = 0; b < kBatches; ++b) {
        for (int line = 0; line < 300; ++line) {
            script += "INSERT INTO t VALUES (" + std::to_string(b) + ", 'some text here')\r\n";
        }
        script += "go\r\n";
    }
    script += "select 'last'";
    const Steps batches = Batches(script);
    ASSERT_EQ(batches.size(), kBatches + 1u);
    EXPECT_EQ(batches.back(), "select 'last'");
    // 300 lines inside a batch are separated by 299 line feeds, as the line end before "go" is not
    // kept.
    EXPECT_EQ(std::count(batches[7].begin(), batches[7].end(), '\n'), 299);
}

TEST_F(ExecuteFileTest, ASingleHugeLineArrivesWhole) {
    // 6291456 characters give 629 steps at each 10000, and the "go" after the line adds one at the
    // batch's end: 630.
    const std::string line(6 * 1024 * 1024, 'w');
    const Steps steps = Run(line + "\ngo\n");
    const auto batch = std::find(steps.begin(), steps.end(), "Execute:" + line);
    EXPECT_NE(batch, steps.end());
    EXPECT_EQ(std::count_if(steps.begin(), steps.end(),
                            [](const std::string& s) { return s.rfind("Progress", 0) == 0; }),
              630)
        << "one for each 10000 characters, and one more at the batch's end";
}

TEST_F(ExecuteFileTest, BinaryGarbageGivesADefinedResult) {
    // A fixed seed makes the 1 MiB of garbage the same on every run.
    std::mt19937 random(7);
    std::string bytes(1 << 20, '\0');
    for (char& b : bytes) {
        b = static_cast<char>(random());
    }
    int result = -9;
    const Steps steps = Run(bytes, &result);
    EXPECT_EQ(result, EXECUTE_FILE_OK);
    EXPECT_EQ(steps.front(), "Begin");
    EXPECT_EQ(steps[steps.size() - 2], "Commit");
    EXPECT_EQ(steps.back(), "End");
}

// The hook requests a stop once the first batch executes: its Commit and "Progress 50" (5 of 10
// bytes) still appear, the second batch is never executed and gets no Commit, and End still comes.
TEST_F(ExecuteFileTest, StopEndsTheScanAndDropsThePendingBatch) {
    m_onStep = [this](const std::string& step) {
        if (step == "Execute:a") {
            m_runState = 1;
        }
    };
    int result = -9;
    EXPECT_EQ(Run("a\ngo\nb\ngo\n", &result),
              (Steps{"Begin", "Execute:a", "Commit", "Progress 50", "End"}));
    EXPECT_EQ(result, EXECUTE_FILE_STOPPED);
}

// Neither a missing file nor a folder produces even a Begin step.
TEST_F(ExecuteFileTest, WhatCannotBeOpenedProducesNoStep) {
    RecordingSteps steps;
    const std::u16string missing = U16(m_folder.File("missing.sql"));
    EXPECT_EQ(ExecuteFile(missing, steps, m_runState), EXECUTE_FILE_OPEN_FAILED);
    EXPECT_EQ(ExecuteFile(U16(m_folder.Folder()), steps, m_runState), EXECUTE_FILE_OPEN_FAILED);
    EXPECT_TRUE(steps.steps.empty());
}

TEST_F(ExecuteFileTest, ReadFailureStillEnds) {
    // The process's own memory file opens, and reading its first page fails.
    RecordingSteps steps;
    EXPECT_EQ(ExecuteFile(u"/proc/self/mem", steps, m_runState), EXECUTE_FILE_READ_FAILED);
    // Begin and End frame the failed read, with no Commit between them.
    EXPECT_EQ(steps.steps, (Steps{"Begin", "End"}));
}

// Backslashes work as separators, and lastScriptPath holds the path as it was passed.
TEST_F(ExecuteFileTest, PathsTakeBothSeparators) {
    m_folder.Write("sub/t.sql", "x");
    RecordingSteps steps;
    const std::u16string path = U16(m_folder.Folder()) + u"\\sub\\t.sql";
    EXPECT_EQ(ExecuteFile(path, steps, m_runState), EXECUTE_FILE_OK);
    EXPECT_EQ(steps.lastScriptPath, path);
}

// The load yields what the script held, every byte of it however it is encoded (the
// look ahead that decides between UTF-8 and Windows-1252 reads ahead without counting
// twice); a script cut short, and a data file, which the server reads, yield nothing.
TEST_F(ExecuteFileTest, AScriptReadToItsEndYieldsItsContent) {
    // The only byte that rules out UTF-8 lies 200000 bytes in, so the look ahead reads ahead
    // before the decoding starts.
    std::string ansiLate(200000, 'x');
    ansiLate += "\xe9\ngo\n";
    const struct {
        const char* name;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"ASCII", "select 1\ngo\nselect 2\n"},
        {"UTF-8 mark", "\xEF\xBB\xBFselect 'caf\xC3\xA9'\ngo\n"},
        {"UTF-16 mark, odd length", Utf16Le(u"\uFEFFselect 1\r\ngo\r\n") + "z"},
        {"Windows-1252 past the first buffer", ansiLate},
        {"two bytes", "go"},
    };
    for (const auto& c : cases) {
        const std::string path = m_folder.Write("content.sql", c.bytes);
        RecordingSteps steps;
        std::optional<ScriptContent> content;
        ASSERT_EQ(ExecuteFile(U16(path), steps, m_runState, &content), EXECUTE_FILE_OK) << c.name;
        ScriptContent expected;
        // The expected hash is fed the raw bytes in one piece, so size and hash cover every byte,
        // marks included, whatever the decoding.
        expected.Feed(reinterpret_cast<const unsigned char*>(c.bytes.data()), c.bytes.size());
        ASSERT_TRUE(content.has_value()) << c.name;
        EXPECT_EQ(content->Size(), c.bytes.size()) << c.name;
        EXPECT_EQ(content->Hash(), expected.Hash()) << c.name;
    }

    // One byte changed, same size: another hash.
    ScriptContent one, other;
    one.Feed(reinterpret_cast<const unsigned char*>("select 1"), 8);
    other.Feed(reinterpret_cast<const unsigned char*>("select 2"), 8);
    EXPECT_NE(one.Hash(), other.Hash());

    std::optional<ScriptContent> none;
    RecordingSteps steps;
    // A .BCP path is a data file: it is never read, so it succeeds without content even though no
    // such file exists.
    EXPECT_EQ(ExecuteFile(u"/out/Orders.BCP", steps, m_runState, &none), EXECUTE_FILE_OK);
    EXPECT_FALSE(none.has_value());
    // A stop request before the script runs leaves no content.
    m_runState = 1;
    const std::string path = m_folder.Write("stopped.sql", "select 1\ngo\nselect 2\n");
    EXPECT_EQ(ExecuteFile(U16(path), steps, m_runState, &none), EXECUTE_FILE_STOPPED);
    EXPECT_FALSE(none.has_value());
}

TEST_F(ExecuteFileTest, DataFileBecomesOneBulkInsert) {
    m_runState = 1; // a data file looks at no stop request
    RecordingSteps steps;
    EXPECT_EQ(ExecuteFile(u"C:\\out\\sub\\Orders.BCP", steps, m_runState), EXECUTE_FILE_OK);
    // A batch of its own, in its own transaction.
    EXPECT_EQ(steps.steps, (Steps{"Begin",
                                  "Data:BULK INSERT dbo.[Orders]\r\n"
                                  " FROM 'C:\\out\\sub\\Orders.BCP' WITH\r\n"
                                  " (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',"
                                  "ROWTERMINATOR = '\\n')",
                                  "Commit", "End"}));
}

// The table name is the last path segment with its last four characters dropped ("data.xbcp" gives
// "data.", "bcp" gives an empty name); ] is doubled inside the brackets and ' inside the quoted
// path.
TEST(BulkInsertStatement, TableNameAndPath) {
    struct Case {
        std::u16string path;
        std::u16string head; // the statement's first two lines
    } cases[] = {
        {u"C:\\out\\data.xbcp", u"BULK INSERT dbo.[data.]\r\n FROM 'C:\\out\\data.xbcp' WITH"},
        {u"/srv/out/t1.bcp", u"BULK INSERT dbo.[t1]\r\n FROM '/srv/out/t1.bcp' WITH"},
        {u"\\Orders.bcp", u"BULK INSERT dbo.[\\Orders]\r\n FROM '\\Orders.bcp' WITH"},
        {u"t1.bcp", u"BULK INSERT dbo.[t1]\r\n FROM 't1.bcp' WITH"},
        {u"bcp", u"BULK INSERT dbo.[]\r\n FROM 'bcp' WITH"},
        // Odd names can't close the brackets or the quotes early.
        {u"/o'dd]/x]y.bcp", u"BULK INSERT dbo.[x]]y]\r\n FROM '/o''dd]/x]y.bcp' WITH"},
        {u"C:\\it's\\a.bcp", u"BULK INSERT dbo.[a]\r\n FROM 'C:\\it''s\\a.bcp' WITH"},
    };
    const std::u16string tail =
        u"\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',ROWTERMINATOR = '\\n')";
    for (const Case& c : cases) {
        EXPECT_EQ(BulkInsertStatement(c.path), c.head + tail) << ToUtf8(c.path);
    }
}

} // namespace
