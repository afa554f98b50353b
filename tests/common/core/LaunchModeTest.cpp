#include "common/core/LaunchMode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using common::ChooseLaunch;
using common::Launch;

TEST(LaunchMode, AnOptionAnywhereIsTheBatchModesNamesAloneAskTheDisplay) {
    const struct {
        std::vector<std::string> args;
        Launch withDisplay;
        Launch withoutDisplay;
    } cases[] = {
        {{}, Launch::Wizard, Launch::NoDisplay},
        {{"scripts.txt"}, Launch::Wizard, Launch::NoDisplay},
        {{"-h"}, Launch::Batch, Launch::Batch},
        {{"--version"}, Launch::Batch, Launch::Batch},
        // --batch need not come first, and an unknown option is the batch mode's to refuse.
        {{"--server", "X", "--batch", "list.txt"}, Launch::Batch, Launch::Batch},
        {{"recovery", "--bogus"}, Launch::Batch, Launch::Batch},
        // "-" alone is a name, and nothing after "--" is an option.
        {{"-"}, Launch::Wizard, Launch::NoDisplay},
        {{"--", "-odd-name"}, Launch::Wizard, Launch::NoDisplay},
    };
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += "[" + arg + "]";
        EXPECT_EQ(ChooseLaunch(c.args, true), c.withDisplay) << line;
        EXPECT_EQ(ChooseLaunch(c.args, false), c.withoutDisplay) << line;
    }
}
