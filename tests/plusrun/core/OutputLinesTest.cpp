/*
 * Checks how SQL*Plus transcript text becomes view rows, with a RecordingView collecting what is
 * shown. Each case's transcript is given whole through ShowOutputLines, or cut into three chunks
 * through OutputRows::Add and then Finish. Either way it must give an empty separator row followed
 * by the case's rows. The cases fix the handling of CR LF, lone LF, lone CR, tabs, a missing last
 * line end and NUL bytes. Further tests cover empty input, very long output and lines longer than
 * OutputRows::kLongestRow.
 */
#include "plusrun/core/OutputLines.h"

#include "tests/support/sqlplus/RecordingView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;

using ::testing::ElementsAreArray;
using ::testing::IsEmpty;

namespace {

struct LinesCase {
    const char* transcript;
    std::vector<std::string> rows; // after the empty separator row
};

// Empty lines give no row, a CR not followed by LF stays in the row ("one\r\r\ntwo" gives
// "one\r"), text without a line end still becomes a row, and each tab is shown as three spaces
// ("a\t\tb" gives "a" and six spaces, then "b").
const LinesCase kCases[] = {
    {"\r\nSQL*Plus: Release\r\n\r\nConnected.\r\n", {"SQL*Plus: Release", "Connected."}},
    {"X\r\n\tY\r\n", {"X", "   Y"}},
    {"X", {"X"}},
    {"a\nb\n", {"a", "b"}},
    {"\n\n\n", {}},
    {"\r\n", {}},
    {"one\r\r\ntwo", {"one\r", "two"}},
    {"cr\rinside\n", {"cr\rinside"}},
    {"a\t\tb\n", {"a      b"}},
    {"\nORA-12154: cut off mid-li", {"ORA-12154: cut off mid-li"}},
    {"ends with cr\r", {"ends with cr\r"}},
    {"\t\n", {"   "}},
};

// Even a transcript of only line ends, such as "\n\n\n", expects this leading "" row.
std::vector<std::string> Expected(const LinesCase& c) {
    std::vector<std::string> expected{""};
    expected.insert(expected.end(), c.rows.begin(), c.rows.end());
    return expected;
}

TEST(OutputLinesTest, TranscriptBecomesRows) {
    for (const LinesCase& c : kCases) {
        RecordingView view;
        ShowOutputLines(view, c.transcript);
        EXPECT_THAT(view.m_rows, ElementsAreArray(Expected(c))) << c.transcript;
    }
}

TEST(OutputLinesTest, SameRowsWhereverTheChunksEnd) {
    for (const LinesCase& c : kCases) {
        const std::string text = c.transcript;
        // Every pair of cut points with a <= b, ends included, so chunks may be empty; all must
        // give the whole transcript's rows, so OutputRows must carry a partial line or a trailing
        // CR over to the next Add.
        for (std::size_t a = 0; a <= text.size(); ++a) {
            for (std::size_t b = a; b <= text.size(); ++b) {
                RecordingView view;
                OutputRows rows(view);
                rows.Add(text.substr(0, a));
                rows.Add(text.substr(a, b - a));
                rows.Add(text.substr(b));
                rows.Finish();
                ASSERT_THAT(view.m_rows, ElementsAreArray(Expected(c)))
                    << text << " split at " << a << "," << b;
            }
        }
    }
}

// Unlike "\n\n\n", which still shows the separator, adding only empty text shows nothing at all.
TEST(OutputLinesTest, NoOutputNoRows) {
    RecordingView view;
    OutputRows rows(view);
    rows.Add("");
    rows.Finish();
    EXPECT_THAT(view.m_rows, IsEmpty());
}

TEST(OutputLinesTest, LongOutputKeepsEveryLine) {
    std::string transcript;
    for (int i = 0; i < 100000; ++i)
        transcript += "line " + std::to_string(i) + "\r\n";
    RecordingView view;
    ShowOutputLines(view, transcript);
    // 100000 lines plus the separator row.
    ASSERT_EQ(view.m_rows.size(), 100001u);
    EXPECT_EQ(view.m_rows[1], "line 0");
    EXPECT_EQ(view.m_rows.back(), "line 99999");
}

TEST(OutputLinesTest, LineLongerThanTheLimitIsShownInPieces) {
    constexpr std::size_t kLimit = OutputRows::kLongestRow;
    // "é" (C3 A9) across the first cut goes whole into the second piece.
    std::string line = std::string(kLimit - 1, 'a') + "\xC3\xA9" + std::string(kLimit - 3, 'b');
    line += "\r\n";
    // This line is cut exactly at kLimit, leaving the 100 'd' bytes as a row of their own.
    line += std::string(kLimit, 'c') + std::string(100, 'd');
    RecordingView view;
    OutputRows rows(view);
    // 4096 bytes per Add, so the row cuts need not fall on chunk ends.
    for (std::size_t at = 0; at < line.size(); at += 4096)
        rows.Add(std::string_view(line).substr(at, 4096));
    rows.Finish();
    EXPECT_THAT(view.m_rows, ElementsAreArray({std::string(), std::string(kLimit - 1, 'a'),
                                               "\xC3\xA9" + std::string(kLimit - 3, 'b'),
                                               std::string(kLimit, 'c'), std::string(100, 'd')}));
}

TEST(OutputLinesTest, NulBytesAreLeftOutOfTheRows) {
    RecordingView view;
    // The explicit length 12 keeps all three NULs; the line made only of a NUL gives no row, like
    // an empty line.
    ShowOutputLines(view, std::string("\nab\0cd\n\0\n\0\tx", 12));
    EXPECT_THAT(view.m_rows, ElementsAreArray({"", "abcd", "   x"}));
}

} // namespace
