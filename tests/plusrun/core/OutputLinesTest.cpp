#include "plusrun/core/OutputLines.h"

#include "tests/support/sqlplus/RecordingView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAreArray;

namespace {

struct LinesCase {
    const char* transcript;
    std::vector<std::string> rows; // after the empty separator row
};

TEST(OutputLinesTest, TranscriptBecomesRows) {
    const LinesCase cases[] = {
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
    };
    for (const LinesCase& c : cases) {
        RecordingView view;
        ShowOutputLines(view, c.transcript);
        std::vector<std::string> expected{""};
        expected.insert(expected.end(), c.rows.begin(), c.rows.end());
        EXPECT_THAT(view.m_rows, ElementsAreArray(expected)) << c.transcript;
    }
}

TEST(OutputLinesTest, LongOutputKeepsEveryLine) {
    std::string transcript;
    for (int i = 0; i < 100000; ++i)
        transcript += "line " + std::to_string(i) + "\r\n";
    std::vector<std::string> lines;
    ForEachOutputLine(transcript, [&lines](const std::string& line) { lines.push_back(line); });
    ASSERT_EQ(lines.size(), 100000u);
    EXPECT_EQ(lines.front(), "line 0");
    EXPECT_EQ(lines.back(), "line 99999");
}

} // namespace
