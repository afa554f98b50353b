#include "odbcrun/core/script/BatchSplitter.h"

#include "RecordingSteps.h"

#include <gtest/gtest.h>

#include <algorithm>

using namespace odbcrun;

namespace {

using Steps = std::vector<std::string>;

const std::u16string kPath = u"C:\\out\\t1.sql";

// Feeds text to a splitter in pieces of pieceSize units (0: all at once) and finishes it
// unless a stop was seen. Returns what the splitter produced.
Steps Split(std::u16string_view text, size_t pieceSize = 0,
            const std::atomic<int>* runState = nullptr, RecordingSteps* recorder = nullptr) {
    static const std::atomic<int> running{0};
    RecordingSteps local;
    RecordingSteps& steps = recorder ? *recorder : local;
    const UnitProgress meter(text.size());
    BatchSplitter splitter(steps, kPath, runState ? *runState : running, meter);
    const size_t step = pieceSize ? pieceSize : std::max<size_t>(text.size(), 1);
    bool going = true;
    for (size_t at = 0; going && at < text.size(); at += step) {
        going = splitter.Scan(text.substr(at, step));
    }
    if (going) {
        splitter.Finish();
    }
    return steps.steps;
}

struct SplitCase {
    const char* name;
    std::u16string text;
    Steps expected;
};

const SplitCase kSplitCases[] = {
    {"go lines end batches",
     u"select 1\r\ngo\r\nselect 2\r\n",
     {"Execute:select 1", "Commit", "Execute:select 2", "Commit"}},
    {"go in any case, trailing blanks and CRs",
     u"a\nGO\nb\nGo  \r\nc\ngo\r\r\n",
     {"Execute:a", "Commit", "Execute:b", "Commit", "Execute:c", "Commit", "Commit"}},
    {"leading space, tab or count: not a separator",
     u"a\n go\ngo\t\ngo 2\n",
     {"Execute:a\r\n go\r\ngo\t\r\ngo 2", "Commit"}},
    {"two separators in a row",
     u"a\ngo\ngo\nb\n",
     {"Execute:a", "Commit", "Commit", "Execute:b", "Commit"}},
    {"separator first", u"go\na\n", {"Commit", "Execute:a", "Commit"}},
    {"markers are emptied",
     u"BEGIN TRANSACTION --SCRIPT START\r\ninsert 1\r\nCommit Transaction --Script Stop  "
     u"\r\ngo\r\n",
     {"Execute:\r\ninsert 1", "Commit", "Commit"}},
    {"marker with leading space or trailing tab stays",
     u" begin transaction --script start\nbegin transaction --script start\t\nx\n",
     {"Execute: begin transaction --script start\r\nbegin transaction --script start\t\r\nx",
      "Commit"}},
    {"go inside a block comment still ends the batch",
     u"/*\ngo\n*/\n",
     {"Execute:/*", "Commit", "Execute:*/", "Commit"}},
    {"trailing spaces trimmed, leading blanks kept",
     u"insert 'a   \n  b'  \n\tc\n",
     {"Execute:insert 'a\r\n  b'\r\n\tc", "Commit"}},
    {"bare line feeds reach the server as CR LF", u"a\nb\n", {"Execute:a\r\nb", "Commit"}},
    {"bare carriage returns make one line", u"a\rb\rgo\r", {"Execute:a\rb\rgo", "Commit"}},
    {"empty script", u"", {"Commit"}},
    {"last line without line feed", u"a\ngo\nb", {"Execute:a", "Commit", "Execute:b", "Commit"}},
    {"last line go without line feed", u"a\ngo", {"Execute:a", "Commit", "Commit"}},
    {"a last batch reading go is not sent", u"go\t", {"Commit"}},
    {"blank lines only", u"  \r\n\t\r\n", {"Commit"}},
    {"NUL passes through",
     std::u16string(u"a\0b\n", 4),
     {std::string("Execute:a\0b", 11), "Commit"}},
};

// The batch steps alone; progress has tests of its own below.
Steps WithoutProgress(const Steps& steps) {
    Steps batches;
    std::copy_if(steps.begin(), steps.end(), std::back_inserter(batches),
                 [](const std::string& s) { return s.rfind("Progress", 0) != 0; });
    return batches;
}

TEST(BatchSplitter, SplitsByTheRules) {
    for (const SplitCase& c : kSplitCases) {
        // A line may arrive in several pieces; the outcome must not depend on where they cut.
        for (const size_t pieceSize : {size_t{0}, size_t{1}, size_t{3}}) {
            EXPECT_EQ(WithoutProgress(Split(c.text, pieceSize)), c.expected)
                << c.name << " (pieces of " << pieceSize << ")";
        }
    }
}

// A script of short batches moves its bar after each batch, however few units it has; a
// batch that leaves the percentage where it was reports nothing new.
TEST(BatchSplitter, EachBatchMovesTheProgress) {
    EXPECT_EQ(Split(u"select 1\ngo\nselect 2\ngo\nselect 3\ngo\nselect 4\ngo\n"),
              (Steps{"Execute:select 1", "Commit", "Progress 25", "Execute:select 2", "Commit",
                     "Progress 50", "Execute:select 3", "Commit", "Progress 75", "Execute:select 4",
                     "Commit", "Progress 100", "Commit"}));
    // 300 batches of 5 units: a new percentage every three batches, 0 to 100.
    std::u16string text;
    for (int i = 0; i < 300; ++i)
        text += u"x\ngo\n";
    const Steps steps = Split(text);
    const Steps batches = WithoutProgress(steps);
    EXPECT_EQ(batches.size(), 601u);
    EXPECT_EQ(steps.size() - batches.size(), 101u);
    EXPECT_EQ(steps[steps.size() - 2], "Progress 100");
}

TEST(BatchSplitter, ExecuteCarriesTheScriptPath) {
    RecordingSteps steps;
    Split(u"a\n", 0, nullptr, &steps);
    EXPECT_EQ(steps.lastScriptPath, kPath);
}

// Lines of 99 characters and a line feed, so every 10000 units end a line.
std::u16string Lines(size_t count, std::u16string_view last = {}) {
    std::u16string text;
    for (size_t i = 0; i < count; ++i) {
        text += std::u16string(99, u'x') + u"\n";
    }
    return text + std::u16string(last);
}

TEST(BatchSplitter, ReportsProgressEveryTenThousandUnits) {
    const Steps steps = Split(Lines(300));
    const Steps progress = [&] {
        Steps p;
        std::copy_if(steps.begin(), steps.end(), std::back_inserter(p),
                     [](const std::string& s) { return s.rfind("Progress", 0) == 0; });
        return p;
    }();
    EXPECT_EQ(progress, (Steps{"Progress 33", "Progress 66", "Progress 100"}));
    EXPECT_EQ(Split(Lines(99)).size(), 2u) << "under 10000 units: no progress";
}

TEST(BatchSplitter, ProgressFollowsTheLineEndingAtItsUnit) {
    // Unit 10000 is the line feed of a go line: the batch goes first, then the progress.
    std::u16string text = Lines(99) + std::u16string(96, u'y') + u"\ngo\n";
    ASSERT_EQ(text.size(), 10000u);
    Steps steps = Split(text);
    EXPECT_EQ(steps.back(), "Commit");
    EXPECT_EQ(steps[steps.size() - 2], "Progress 100");
    EXPECT_EQ(steps[steps.size() - 3], "Commit");

    // Unit 10000 lies inside a line: the progress comes before that line's batch.
    text = std::u16string(15000, u'z') + u"\ngo\n";
    steps = Split(text);
    EXPECT_EQ(steps.front(), "Progress 66");
    EXPECT_EQ(steps[1].substr(0, 9), "Execute:z");
}

TEST(BatchSplitter, StopAfterABatchDropsTheRest) {
    std::atomic<int> runState{0};
    RecordingSteps steps;
    steps.onStep = [&](const std::string& step) {
        if (step == "Execute:a") {
            runState = 1;
        }
    };
    // The go line's Commit still follows its Execute: a stop falls between code units.
    EXPECT_EQ(Split(u"a\ngo\nb\ngo\nc", 0, &runState, &steps),
              (Steps{"Execute:a", "Commit", "Progress 45"}));
}

TEST(BatchSplitter, StopInsideAVeryLongLine) {
    std::atomic<int> runState{0};
    RecordingSteps steps;
    steps.onStep = [&](const std::string& step) {
        if (step.rfind("Progress", 0) == 0) {
            runState = 1;
        }
    };
    // 50000 units without a line feed: the stop is seen within the next 10000 units.
    EXPECT_EQ(Split(std::u16string(50000, u'q') + u"\ngo\n", 0, &runState, &steps),
              (Steps{"Progress 19"}));
}

TEST(BatchSplitter, StopBeforeTheFirstUnit) {
    const std::atomic<int> stopped{1};
    EXPECT_TRUE(Split(u"a\ngo\n", 0, &stopped).empty());
    // An empty text has no unit before which to look.
    EXPECT_EQ(Split(u"", 0, &stopped), (Steps{"Commit"}));
}

TEST(BatchSplitter, PercentOfIsTruncatedAndCapped) {
    EXPECT_EQ(PercentOf(1, 3), 33);
    EXPECT_EQ(PercentOf(2, 3), 66);
    EXPECT_EQ(PercentOf(5, 3), 100); // grown since it was measured
    EXPECT_EQ(PercentOf(10000, 0), 100);
}

} // namespace
