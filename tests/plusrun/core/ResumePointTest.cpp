#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/FolderLookup.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

struct LogCase {
    const char* name;
    const char* log;
    std::optional<std::string> stop;
};

void PrintTo(const LogCase& c, std::ostream* os) {
    *os << c.name;
}

class LastStopPointTest : public ::testing::TestWithParam<LogCase> {};

TEST_P(LastStopPointTest, FindsWhereTheLastRunStopped) {
    EXPECT_EQ(LastStopPoint(GetParam().log), GetParam().stop);
}

INSTANTIATE_TEST_SUITE_P(
    Logs, LastStopPointTest,
    ::testing::Values(
        LogCase{"Empty", "", std::nullopt},
        LogCase{"NoEndLine", "[10:00:00-01] one\n[10:00:01-02] two\n", std::nullopt},
        LogCase{"Completed", "[10:00:00-01] one\n[10:00:02-03] Completed: 2 scripts ran\n",
                std::nullopt},
        LogCase{"StoppedByError",
                "[10:00:00-01] one\n[10:00:01-02] ORA-01031\n[10:00:02-03] Stopped by ORA-01031 "
                "in sub/s2.sql: 1 script not run, 2 Oracle error lines in s1.sql\nNot run: "
                "s3.sql\n",
                "sub/s2.sql"},
        LogCase{"StoppedBySignal",
                "[10:00:02-03] Stopped by a signal in s 2.sql: 0 scripts not run\n", "s 2.sql"},
        LogCase{"StoppedByTheUser",
                "[10:00:02-03] Stopped by the user after s2.sql: 2 scripts not run\r\nNot run: "
                "s3.sql\r\nNot run: s4.sql\r\n",
                "s3.sql"},
        LogCase{"UserStopWithNothingLeft",
                "[10:00:02-03] Stopped by the user after s2.sql: 0 scripts not run\n",
                std::nullopt},
        // A later run that completed: nothing to resume.
        LogCase{"StoppedThenCompleted",
                "[10:00:02-03] Stopped by ORA-01031 in s2.sql: 1 script not run\nNot run: "
                "s3.sql\n[11:00:00-04] Completed: 2 scripts ran\n",
                std::nullopt},
        // Output that merely reads like an end line is no end line.
        LogCase{"OutputLookingLikeOne",
                "[10:00:02-03] Stopped by ORA-01031 in s2.sql: 1 script not run\nNot run: "
                "s3.sql\n[11:00:00-04] SQL> Completed: yes\nStopped by nobody\n",
                "s2.sql"}));

class NoFolders : public FolderReader {
public:
    bool Exists(const std::string&) const override { return false; }
    std::vector<std::string> Names(const std::string&) const override { return {}; }
};

TEST(FindScript, ByFullPathOrNameBelowTheFolder) {
    const std::vector<std::string> scripts{"/out/s1.sql", "/out/sub/s2.sql"};
    const NoFolders folders;
    EXPECT_EQ(FindScript(scripts, "/out/sub/s2.sql", "/out/", folders), 1u);
    EXPECT_EQ(FindScript(scripts, "sub/s2.sql", "/out/", folders), 1u);
    EXPECT_EQ(FindScript(scripts, "s1.sql", "/out/", folders), 0u);
    EXPECT_EQ(FindScript(scripts, "s2.sql", "/out/", folders), std::nullopt);
}

} // namespace
