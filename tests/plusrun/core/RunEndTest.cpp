/*
 * Checks RunEndLines, which turns the tallies of the scripts that ran into the lines reporting how
 * a run ended. Each tally holds a path, a result code and an error-line count; the call also takes
 * the full script list, the index of the run's first script and the output folder. Cases cover
 * completion, error-line counts, stops by a code, by a signal or by the user, and runs started
 * part-way down the list. Smaller tests cover RunEndLogText, ScriptShortName and LogonOf.
 */
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/RunResult.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using namespace plusrun;

using ::testing::ElementsAreArray;

namespace {

const std::string kDir = "/data/out/";
const std::vector<std::string> kScripts = {"/data/out/s1.sql", "/data/out/s2.sql",
                                           "/data/out/sub/s3.sql", "/data/out/s4.sql"};

// n counts from 1, so Ran(2) is kScripts[1], s2.sql.
ScriptTally Ran(int n, int nResult = RUN_OK, int nErrorLines = 0) {
    return ScriptTally{kScripts[static_cast<std::size_t>(n - 1)], nResult, nErrorLines};
}

struct EndCase {
    const char* name;
    std::vector<ScriptTally> tallies;
    std::size_t nFirst;
    std::vector<std::string> lines;
};

// Lets GoogleTest name a failing case by its name instead of printing the struct's bytes.
void PrintTo(const EndCase& c, std::ostream* os) {
    *os << c.name;
}

class RunEndTest : public ::testing::TestWithParam<EndCase> {};

TEST_P(RunEndTest, SaysHowTheRunEnded) {
    const EndCase& c = GetParam();
    EXPECT_THAT(RunEndLines(c.tallies, kScripts, c.nFirst, kDir), ElementsAreArray(c.lines));
}

// The number not run comes from the list: StoppedByAnOracleError has 2 tallies from nFirst 0 of 4
// scripts, so 4-0-2 = 2; StartedAtTheSecondAndStopped has 1 from nFirst 1, so 4-1-1 = 2. Fewer
// tallies than scripts with a last RUN_OK reads as stopped by the user after that script, and
// paths below kDir are shown relative, e.g. sub/s3.sql.
INSTANTIATE_TEST_SUITE_P(
    Ends, RunEndTest,
    ::testing::Values(
        EndCase{"Completed", {Ran(1), Ran(2), Ran(3), Ran(4)}, 0, {"Completed: 4 scripts ran"}},
        EndCase{"CompletedWithErrorLinesInOne",
                {Ran(1), Ran(2, RUN_OK, 1), Ran(3), Ran(4)},
                0,
                {"Completed: 4 scripts ran, 1 Oracle error line in s2.sql"}},
        EndCase{"CompletedWithErrorLinesInTwo",
                {Ran(1, RUN_OK, 2), Ran(2), Ran(3, RUN_OK, 1), Ran(4)},
                0,
                {"Completed: 4 scripts ran, 3 Oracle error lines: 2 in s1.sql, 1 in sub/s3.sql"}},
        EndCase{"StoppedByAnOracleError",
                {Ran(1), Ran(2, RUN_ORA_01031)},
                0,
                {"Stopped by ORA-01031 in s2.sql: 2 scripts not run", "Not run: sub/s3.sql",
                 "Not run: s4.sql"}},
        EndCase{"StoppedInTheLastScript",
                {Ran(1), Ran(2), Ran(3), Ran(4, RUN_SCRIPT_NOT_OPENED)},
                0,
                {"Stopped by SP2-0310 in s4.sql: 0 scripts not run"}},
        EndCase{"StoppedByASignal",
                {Ran(1), Ran(2), Ran(3, RUN_CLIENT_SIGNALLED)},
                0,
                {"Stopped by a signal in sub/s3.sql: 1 script not run", "Not run: s4.sql"}},
        EndCase{"StoppedByTheUser",
                {Ran(1), Ran(2, RUN_OK, 1)},
                0,
                {"Stopped by the user after s2.sql: 2 scripts not run, 1 Oracle error line in "
                 "s2.sql",
                 "Not run: sub/s3.sql", "Not run: s4.sql"}},
        // A run that began further down the list counts from there.
        EndCase{"StartedAtTheThird", {Ran(3), Ran(4)}, 2, {"Completed: 2 scripts ran"}},
        EndCase{"StartedAtTheSecondAndStopped",
                {Ran(2)},
                1,
                {"Stopped by the user after s2.sql: 2 scripts not run", "Not run: sub/s3.sql",
                 "Not run: s4.sql"}}));

TEST(RunEndLogText, OneLineEach) {
    // Each line gets its own "\n", the last one included.
    EXPECT_EQ(
        RunEndLogText({"Stopped by ORA-01031 in s2.sql: 1 script not run", "Not run: s3.sql"}),
        "Stopped by ORA-01031 in s2.sql: 1 script not run\nNot run: s3.sql\n");
}

TEST(ScriptShortName, RelativeToTheFolderOnly) {
    EXPECT_EQ(ScriptShortName("/data/out/sub/a.sql", kDir), "sub/a.sql");
    EXPECT_EQ(ScriptShortName("/elsewhere/a.sql", kDir), "/elsewhere/a.sql");
    // An empty folder leaves every path whole.
    EXPECT_EQ(ScriptShortName("/data/out/a.sql", ""), "/data/out/a.sql");
}

// With the flag true the user is left out, so scott and system on ORCL give equal logons; with
// false they differ, and the flag itself or another database also makes them differ.
TEST(TestedLogon, UserCountsOnlyWithDatabaseAuthentication) {
    AppState app;
    app.m_strDatabase = "ORCL";
    app.m_strUser = "scott";
    AppState other = AppState();
    other.m_strDatabase = "ORCL";
    other.m_strUser = "system";
    EXPECT_EQ(LogonOf(app, true), LogonOf(other, true));
    EXPECT_NE(LogonOf(app, false), LogonOf(other, false));
    EXPECT_NE(LogonOf(app, true), LogonOf(app, false));
    other.m_strUser = "scott";
    other.m_strDatabase = "TEST";
    EXPECT_NE(LogonOf(app, true), LogonOf(other, true));
}

} // namespace
