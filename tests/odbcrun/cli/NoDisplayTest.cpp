/*
 * Starts the built program as a separate process with every display variable removed. Help,
 * version and usage errors must still give their usual exit status and text. Only a run that lacks
 * --batch gets the no-display message, and it exits 2.
 */
#include "ProjectVersion.h"
#include "tests/support/SpawnedProcess.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <vector>

using namespace std::chrono_literals;

namespace {

// The program itself, where no display is named: its command line is read before anything
// touches the window system, which would abort the process.
const SpawnedProcess::Environment kNoDisplay = {{"DISPLAY", std::nullopt},
                                                {"WAYLAND_DISPLAY", std::nullopt},
                                                {"QT_QPA_PLATFORM", std::nullopt}};

} // namespace

TEST(NoDisplay, HelpVersionAndUsageErrorsNeedNoDisplay) {
    const std::string noDisplay =
        "odbcrun: no display: use --batch for the headless mode; see --help\n";
    const struct {
        std::vector<std::string> args;
        int status;
        std::string outStart;
        std::string err;
    } cases[] = {
        {{"-h"}, 0, "Usage: odbcrun --batch [options] LIST\n", ""},
        {{"--help"}, 0, "Usage: odbcrun --batch [options] LIST\n", ""},
        {{"-V"}, 0, "odbcrun " PROJECT_VERSION_TEXT "\n", ""},
        {{"--bogus"}, 2, "", "odbcrun: unknown option --bogus\nTry 'odbcrun --help'.\n"},
        {{"--server", "X", "--batch"},
         2,
         "",
         "odbcrun: no list file given\nTry 'odbcrun --help'.\n"},
        {{"scripts.txt"}, 2, "", noDisplay},
        {{}, 2, "", noDisplay},
    };
    // Each case's arguments are joined in brackets, so a failure message shows which case it was.
    for (const auto& c : cases) {
        std::string line;
        for (const std::string& arg : c.args)
            line += "[" + arg + "]";
        SpawnedProcess program;
        ASSERT_TRUE(program.Start(ODBCRUN_PROGRAM, c.args, kNoDisplay)) << program.Error();
        // The process is given up to 30 s to end. Its standard error is printed if the exit status
        // is not the expected one.
        EXPECT_EQ(program.Wait(30s), ProcessEnd::Exit(c.status)) << line << program.Err();
        EXPECT_EQ(program.Out().rfind(c.outStart, 0), 0u) << line << program.Out();
        EXPECT_EQ(program.Err(), c.err) << line;
    }
}
