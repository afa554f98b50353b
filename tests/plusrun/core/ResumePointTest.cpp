#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/FolderLookup.h"

#include <gtest/gtest.h>

using namespace plusrun;

namespace {

// What a test reads of a logged load: "none" without one, else where it ran, where a resume
// starts and whether that script stopped part-way.
std::string Summary(const std::optional<LoggedLoad>& load) {
    if (!load)
        return "none";
    std::string text = load->m_strTarget;
    const std::optional<std::size_t> at = load->ResumeAt();
    if (!at)
        return text + " nothing to resume";
    return text + " resume at " + std::to_string(*at) + (load->PartWay() ? " part-way" : "");
}

const std::string kLoad = "[09:00:00-01] Load into database ORCL, OS authentication\n";

std::string Start(std::size_t nPosition, std::size_t nListed, const std::string& name) {
    return "[09:00:01-02] " + ScriptStartLine(nPosition, nListed, name);
}

struct LogCase {
    const char* name;
    std::string log;
    std::string summary;
};

TEST(LoggedLoadTest, FindsWhereTheLastLoadStopped) {
    const LogCase cases[] = {
        {"empty", "", "none"},
        // An end line without a load line before it records no load to take up.
        {"no load line", "[10:00:02-03] Stopped by ORA-01031 in s2.sql: 1 script not run\n",
         "none"},
        {"completed",
         kLoad + Start(0, 2, "s1.sql") + "[] one\n" + Start(1, 2, "s2.sql") +
             "[10:00:02-03] Completed: 2 scripts ran\n",
         "database ORCL, OS authentication nothing to resume"},
        {"stopped by an error",
         kLoad + Start(0, 3, "s1.sql") + Start(1, 3, "s2.sql") +
             "[10:00:02-03] Stopped by ORA-01031 in s2.sql: 1 script not run\nNot run: s3.sql\n",
         "database ORCL, OS authentication resume at 1 part-way"},
        // SQL*Plus never ran the script: nothing of it is half done.
        {"script not opened",
         kLoad + Start(0, 3, "s1.sql") + Start(1, 3, "s2.sql") +
             "[10:00:02-03] Stopped by SP2-0310 in s2.sql: 1 script not run\n",
         "database ORCL, OS authentication resume at 1"},
        {"stopped by the user after a script",
         kLoad + Start(0, 3, "s1.sql") + Start(1, 3, "s2.sql") +
             "[10:00:02-03] Stopped by the user after s2.sql: 1 script not run\r\nNot run: "
             "s3.sql\r\n",
         "database ORCL, OS authentication resume at 2"},
        {"stopped by the user after the last script",
         kLoad + Start(0, 2, "s1.sql") + Start(1, 2, "s2.sql") +
             "[10:00:02-03] Stopped by the user after s2.sql: 0 scripts not run\n",
         "database ORCL, OS authentication nothing to resume"},
        // SIGTERM kills the script in progress: it runs again, the next one is no start.
        {"killed by the user in a script",
         kLoad + Start(0, 3, "s1.sql") + Start(1, 3, "s2.sql") +
             "[10:00:02-03] Stopped by the user in s2.sql: 1 script not run\nNot run: s3.sql\n",
         "database ORCL, OS authentication resume at 1 part-way"},
        // kill -9 or a power cut: no end line; the script that started last was running.
        {"killed without an end line",
         kLoad + Start(0, 4, "s1.sql") + "[] one\n" + Start(2, 4, "s3.sql") + "[] three\n",
         "database ORCL, OS authentication resume at 2 part-way"},
        {"cut in the middle of a start line",
         kLoad + Start(0, 4, "s1.sql") + Start(1, 4, "s2.sql") + "[09:00:03-04] Script 3 of 4 sta",
         "database ORCL, OS authentication resume at 1 part-way"},
        // A transcript without a last line end runs into the next stamp.
        {"start after output without a line end",
         kLoad + Start(0, 3, "s1.sql") + "[09:00:00-07] SQL> " + Start(1, 3, "s2.sql"),
         "database ORCL, OS authentication resume at 1 part-way"},
        // The same name in two places: the place counts.
        {"a script named twice",
         kLoad + Start(0, 4, "a.sql") + Start(1, 4, "b.sql") + Start(2, 4, "a.sql"),
         "database ORCL, OS authentication resume at 2 part-way"},
        {"the later load counts",
         kLoad + Start(0, 3, "s1.sql") + Start(1, 3, "s2.sql") +
             "[10:00:02-03] Stopped by ORA-01031 in s2.sql: 1 script not run\n" +
             "[11:00:00-01] Load into database TEST, user scott\n" + Start(1, 3, "s2.sql") +
             Start(2, 3, "s3.sql") + "[11:00:03-04] Completed: 2 scripts ran\n",
         "database TEST, user scott nothing to resume"},
        {"a database and user with blanks and commas",
         "[11:00:00-01] Load into database my db, one, user a, user b\n" + Start(0, 1, "s.sql"),
         "database my db, one, user a, user b resume at 0 part-way"},
        // Output that merely reads like one of the lines is none of them.
        // A line longer than any of ours is output, also when it reads like one.
        {"a long line",
         kLoad + Start(0, 3, "s1.sql") +
             "[09:00:00-01] Script 2 of 3 starts: " + std::string(70000, 'x') + "\n",
         "database ORCL, OS authentication resume at 0 part-way"},
        {"output that looks like a start line",
         kLoad + Start(0, 3, "s1.sql") + "[] SQL> Script 3 of 3 starts: s3.sql\n" +
             "Script 2 of 3 starts: s2.sql\n[10:00:00-123] Script 9 of 3 starts: x.sql\n"
             "[10:00:00-12] Script 0 of 3 starts: x.sql\n[1:00:00-12] Script 2 of 3 starts: x\n",
         "database ORCL, OS authentication resume at 0 part-way"},
    };
    for (const LogCase& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(Summary(LastLoggedLoad(c.log)), c.summary);
    }
}

// The log is read in pieces: a line cut anywhere, a stamp cut anywhere, reads the same.
TEST(LoggedLoadTest, PiecesReadAsTheWhole) {
    const std::string log = "[08:00:00-01] earlier" + kLoad + Start(0, 12, "s1.sql") +
                            "[] [x] [09:00:00-0" + Start(10, 12, "sub/s11.sql") + "[] out [";
    const std::string whole = Summary(LastLoggedLoad(log));
    ASSERT_EQ(whole, "database ORCL, OS authentication resume at 10 part-way");
    for (std::size_t size = 1; size <= log.size(); ++size) {
        LogScanner scanner;
        for (std::size_t at = 0; at < log.size(); at += size)
            scanner.Feed(std::string_view(log).substr(at, size));
        EXPECT_EQ(Summary(scanner.Finish()), whole) << "pieces of " << size;
    }
}

TEST(LoggedLoadTest, LinesAreWhatTheScannerReads) {
    EXPECT_EQ(LoadTargetLine("ORCL", "scott", false), "Load into database ORCL, user scott\n");
    // With OS authentication the user typed plays no part.
    EXPECT_EQ(LoadTargetLine("ORCL", "ignored", true),
              "Load into database ORCL, OS authentication\n");
    EXPECT_EQ(ScriptStartLine(1, 4, "s2.sql"), "Script 2 of 4 starts: s2.sql\n");
    EXPECT_EQ(PartWayNote("s2.sql"),
              "s2.sql stopped part-way; what it committed is kept; it runs again from its start");
}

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
