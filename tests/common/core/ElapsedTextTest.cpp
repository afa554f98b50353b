/*
 * Checks ElapsedText against a table: below a minute, seconds with a tenth truncated (59,999 ms
 * gives 59.9 s, not 60.0) and negatives as zero; then minutes and seconds, then hours and minutes.
 */
#include "common/core/ElapsedText.h"

#include <gtest/gtest.h>

TEST(ElapsedText, SecondsWithATenthThenMinutesThenHours) {
    const struct {
        long long ms;
        const char* text;
    } cases[] = {
        {0, "0.0 s"},
        {-5, "0.0 s"},
        {449, "0.4 s"},
        {59'999, "59.9 s"},
        {60'000, "1 min 00 s"},
        {125'400, "2 min 05 s"},
        {3'599'999, "59 min 59 s"},
        {3'600'000, "1 h 00 min"},
        {3'725'000, "1 h 02 min"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(common::ElapsedText(std::chrono::milliseconds(c.ms)), c.text) << c.ms;
}
