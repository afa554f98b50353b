/*
 * Checks LoadSession, which drives one load of the scripts listed in AppState. It opens
 * plusrun.log in the scripts folder, runs the connection test on the load's first script, runs the
 * rest and writes the end lines; it can also take up an earlier load from what that log records.
 * Each Load wires the session to its own SessionLog, FakeRunner and RecordingView through
 * LoadPorts, together with the shared stop flag and a DiskFolders reader. The fixture writes four
 * scripts and rebuilds the Load for each case, so the call order SetLogon, TakeUp, OpenLog,
 * TestConnection, RunRest, then EndRun or Abandon can be replayed. Its helpers strip time stamps
 * and bookkeeping lines, so transcripts compare as plain text.
 */
#include "plusrun/core/LoadSession.h"

#include "FakeRunner.h"
#include "MemoryKeyTree.h"
#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/SessionLog.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/sqlplus/RecordingView.h"

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <regex>
#include <sys/stat.h>

using namespace plusrun;

using ::testing::ElementsAre;
using ::testing::ElementsAreArray;
using ::testing::EndsWith;

namespace {

const ClientFileNames kNames{"/plus80", "/sqlplus", "/bin"};

// m_bOsAuth makes the session log on through the client's OS logon instead of the typed user and
// password.
struct Logon {
    std::string m_strUser;
    std::string m_strPassword;
    std::string m_strDatabase;
    bool m_bOsAuth;
};

// One load's session with its log, a fake runner that writes nothing to the log (so the log
// holds only what the session writes) and a recording view.
struct Load {
    // Members are built in declaration order, so m_log, m_runner and m_view exist before m_session
    // takes references to them.
    Load(AppState& app, std::atomic<bool>& bStopRun, const FolderReader& folders)
        : m_runner(bStopRun),
          m_session(app, plusrun::LoadPorts{m_log, m_runner, m_view, bStopRun, kNames, folders}) {}

    SessionLog m_log;
    FakeRunner m_runner;
    RecordingView m_view;
    plusrun::LoadSession m_session;
};

// A scripts folder of four scripts and a load of them with OS authentication.
class LoadSessionTest : public ::testing::Test {
protected:
    // Each script holds only an exit line, and its full path goes into the list, so command lines
    // carry paths below the scratch folder.
    void SetUp() override {
        m_app.m_strScriptDir = m_folder.Path();
        m_app.m_strOracleBin = "/ora/bin";
        m_app.m_nClientKind = CLIENT_SQLPLUS;
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
        for (const char* name : {"s1.sql", "s2.sql", "s3.sql", "s4.sql"})
            m_app.m_pScripts->push_back(m_folder.Write(name, "exit\n"));
        NewLoad();
    }

    // A fresh load; the one before closes its log.
    void NewLoad() {
        // The old Load is released before the new one is built, so the new session finds the log
        // file free. The stop flag is cleared because a failed run leaves it set. Each load then
        // starts with OS authentication into ORCL.
        m_load.reset();
        m_bStopRun = false;
        m_load = std::make_unique<Load>(m_app, m_bStopRun, m_folders);
        Session().SetLogon("", "", "ORCL", true);
    }
    plusrun::LoadSession& Session() { return m_load->m_session; }
    FakeRunner& Runner() { return m_load->m_runner; }

    void SetLogon(const Logon& logon) {
        Session().SetLogon(logon.m_strUser, logon.m_strPassword, logon.m_strDatabase,
                           logon.m_bOsAuth);
    }

    // The scripts the runner ran, named below the scripts folder.
    std::vector<std::string> Ran() const {
        // Each line ends "[@<folder>name]". Cutting after the last match of the prefix and
        // dropping the closing bracket leaves the name, so "[@/tmp/x/s2.sql]" gives "s2.sql"; a
        // line without the prefix is kept whole.
        const std::string prefix = "[@" + m_folder.Path();
        std::vector<std::string> ran;
        for (const std::string& line : m_load->m_runner.m_commandLines) {
            const std::size_t at = line.rfind(prefix);
            ran.push_back(
                at == std::string::npos
                    ? line
                    : line.substr(at + prefix.size(), line.size() - at - prefix.size() - 1));
        }
        return ran;
    }

    // The session log with each entry's time stamp shown as "[]".
    std::string Log() const {
        // A stamp is two-digit hours, minutes and seconds, a dash, then two or three digits and a
        // space.
        static const std::regex kStamp(R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2}-[0-9]{2,3}\] )");
        return std::regex_replace(m_folder.Read("plusrun.log"), kStamp, "[] ");
    }
    // The log without the lines that say where a load runs and which script starts.
    std::string Transcript() const { return std::regex_replace(Log(), Bookkeeping(), ""); }
    // Those lines, without stamps and line ends.
    std::vector<std::string> Starts() const {
        const std::string log = Log();
        std::vector<std::string> lines;
        for (auto it = std::sregex_iterator(log.begin(), log.end(), Bookkeeping());
             it != std::sregex_iterator(); ++it)
            lines.push_back((*it)[1]);
        return lines;
    }
    static const std::regex& Bookkeeping() {
        // Group 1 is the line without its stamp and newline, which Starts collects.
        static const std::regex kLine(
            R"(\[\] (Load into [^\n]*|Script [0-9]+ of [0-9]+ starts: [^\n]*)\n)");
        return kLine;
    }

    ScratchFolder m_folder;
    AppState m_app;
    std::atomic<bool> m_bStopRun{false};
    DiskFolders m_folders;
    std::unique_ptr<Load> m_load;
};

struct StartCase {
    const char* name;
    // Where the load takes up an earlier one; without, it starts at the first script and
    // empties the log.
    std::optional<std::size_t> takeUp;
    // The runner's call (the connection test's is 0) that meets ORA-01031, if any.
    std::optional<int> failingCall;
    // The scripts the runner ran, the connection test's included, in order.
    std::vector<std::string> ran;
    // What SkippedText gives before the log opens.
    const char* skipped;
    // The transcript without bookkeeping lines or the end lines' stamps beyond "[]".
    const char* log;
};

TEST_F(LoadSessionTest, StartsWhereItIsToldAndSaysWhatItSkipped) {
    // Taking up at index 0 skips nothing but keeps the earlier log. In the stopped case the test
    // runs s2 as call 0, so call 1 is s3; the end names s3 and lists s4 as not run.
    const StartCase cases[] = {
        {"from the first",
         std::nullopt,
         std::nullopt,
         {"s1.sql", "s2.sql", "s3.sql", "s4.sql"},
         "",
         "[] Completed: 4 scripts ran\n"},
        {"taken up at the first",
         0,
         std::nullopt,
         {"s1.sql", "s2.sql", "s3.sql", "s4.sql"},
         "",
         "earlier run\n[] Completed: 4 scripts ran\n"},
        {"taken up at the third",
         2,
         std::nullopt,
         {"s3.sql", "s4.sql"},
         "Skipped: s1.sql\nSkipped: s2.sql\n",
         "earlier run\n[] Skipped: s1.sql\nSkipped: s2.sql\n[] Completed: 2 scripts ran\n"},
        {"taken up at the last",
         3,
         std::nullopt,
         {"s4.sql"},
         "Skipped: s1.sql\nSkipped: s2.sql\nSkipped: s3.sql\n",
         "earlier run\n[] Skipped: s1.sql\nSkipped: s2.sql\nSkipped: s3.sql\n"
         "[] Completed: 1 script ran\n"},
        {"taken up and stopped",
         1,
         1,
         {"s2.sql", "s3.sql"},
         "Skipped: s1.sql\n",
         "earlier run\n[] Skipped: s1.sql\n"
         "[] Stopped by ORA-01031 in s3.sql: 1 script not run\nNot run: s4.sql\n"},
    };
    for (const StartCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log starts with a line from an earlier run, to show which cases keep it and which
        // empty it.
        m_folder.Write("plusrun.log", "earlier run\n");
        NewLoad();
        if (c.takeUp)
            Session().TakeUp(*c.takeUp);
        if (c.failingCall)
            Runner().m_results[*c.failingCall] = RUN_ORA_01031;

        EXPECT_EQ(Session().SkippedText(), c.skipped);
        // The load counts from the take-up point: four scripts minus the index.
        EXPECT_EQ(Session().LoadCount(), 4 - c.takeUp.value_or(0));
        ASSERT_TRUE(Session().OpenLog());
        // The test runs the load's first script and RunRest does not run it again, which is why
        // Ran lists each script once.
        EXPECT_EQ(Session().TestConnection().m_outcome, ConnectionTestResult::PASSED);
        EXPECT_EQ(Session().RunRest(), c.failingCall ? RUN_ORA_01031 : RUN_OK);
        const std::vector<std::string> end = Session().EndRun();

        EXPECT_THAT(Ran(), ElementsAreArray(c.ran));
        // There is one tally per script run, the test's included.
        EXPECT_EQ(Session().Tallies().size(), c.ran.size());
        EXPECT_EQ(Transcript(), c.log);
        // What EndRun returns is also the log's last entry.
        EXPECT_THAT(Log(), EndsWith("[] " + RunEndLogText(end)));
        // Where the load runs, then each script by its place in the list, before it starts.
        std::vector<std::string> starts{"Load into database ORCL, OS authentication"};
        for (std::size_t i = 0; i < c.ran.size(); ++i)
            starts.push_back("Script " + std::to_string(c.takeUp.value_or(0) + i + 1) +
                             " of 4 starts: " + c.ran[i]);
        EXPECT_THAT(Starts(), ElementsAreArray(starts));
        // The view receives only a separator and the log's full path.
        EXPECT_THAT(
            m_load->m_view.m_rows,
            ElementsAre("------", "Log-file saved to : " + m_folder.Path() + "plusrun.log"));
    }
}

TEST_F(LoadSessionTest, ProgressCountsTheScriptsOfTheLoad) {
    Session().TakeUp(1);
    ASSERT_TRUE(Session().OpenLog());
    Session().TestConnection();
    Session().RunRest();
    // Taken up at index 1, the load has three scripts. The test's script is counted as the first,
    // so RunRest's two runs each step the bar and show 2/3 and 3/3.
    EXPECT_THAT(m_load->m_view.m_calls,
                ElementsAre("range 3", "show", "step", "scroll", "text Common progress (2/3)",
                            "step", "scroll", "text Common progress (3/3)", "hide", "scroll"));
}

struct ResumeCase {
    const char* name;
    // The session log's text; none when there is no log.
    std::optional<std::string> log;
    Logon logon;
    ResumeCheck::Outcome outcome;
    // The index a resumed load would start at.
    std::size_t nFirst;
    // Whether the script at m_nFirst was left part-way.
    bool bPartWay;
    // What the reason says, for the outcomes that have one.
    const char* reason;
    // The index offered for taking up, if any.
    std::optional<std::size_t> offer;
};

// The stamp follows the log's own format, so CheckResume reads the line as one the session wrote.
std::string Stamped(const std::string& line) {
    return "[10:00:00-01] " + line;
}

TEST_F(LoadSessionTest, TakesUpTheLoggedLoadOnlyWhereItRan) {
    const std::string os = Stamped("Load into database ORCL, OS authentication\n");
    const std::string scott = Stamped("Load into database ORCL, user scott\n");
    // A log that names s1 and then s3 starting, with no end line, reads as a load killed inside
    // s3.
    const std::string killedInS3 =
        Stamped("Script 1 of 4 starts: s1.sql\n") + Stamped("Script 3 of 4 starts: s3.sql\n");
    const Logon osLogon{"", "", "ORCL", true};
    const Logon scottLogon{"scott", "tiger", "ORCL", false};
    // A killed load resumes part-way in the script it died in, and one stopped by the user resumes
    // after that script. A different password for the same user still matches. Another database,
    // user or kind of authentication gives OTHER_TARGET, which is checked before the list, as the
    // scott case with five scripts shows. A different script in the recorded place, or a place
    // beyond the current list, gives LIST_CHANGED. An offer is made only when it would skip
    // scripts.
    const ResumeCase cases[] = {
        {"no log", std::nullopt, osLogon, ResumeCheck::NOTHING, 0, false, "", std::nullopt},
        {"completed", os + killedInS3 + Stamped("Completed: 2 scripts ran\n"), osLogon,
         ResumeCheck::NOTHING, 0, false, "", std::nullopt},
        {"killed in a script", os + killedInS3, osLogon, ResumeCheck::START, 2, true, "", 2},
        {"stopped by the user after it",
         os + killedInS3 +
             Stamped("Stopped by the user after s3.sql: 1 script not run\nNot run: s4.sql\n"),
         osLogon, ResumeCheck::START, 3, false, "", 3},
        {"the same user",
         scott + killedInS3,
         {"scott", "other password", "ORCL", false},
         ResumeCheck::START,
         2,
         true,
         "",
         2},
        // Nothing would be skipped: no offer, but --resume may start there.
        {"killed in the first script", os + Stamped("Script 1 of 4 starts: s1.sql\n"), osLogon,
         ResumeCheck::START, 0, true, "", std::nullopt},
        {"another database",
         os + killedInS3,
         {"", "", "TEST", true},
         ResumeCheck::OTHER_TARGET,
         0,
         false,
         "the load it records ran into database ORCL, OS authentication, this one into "
         "database TEST, OS authentication",
         std::nullopt},
        {"another user",
         scott + killedInS3,
         {"adams", "tiger", "ORCL", false},
         ResumeCheck::OTHER_TARGET,
         0,
         false,
         "the load it records ran into database ORCL, user scott, this one into database ORCL, "
         "user adams",
         std::nullopt},
        {"database authentication then, OS now", scott + killedInS3, osLogon,
         ResumeCheck::OTHER_TARGET, 0, false,
         "the load it records ran into database ORCL, user scott, this one into database ORCL, "
         "OS authentication",
         std::nullopt},
        {"another script in its place", os + Stamped("Script 3 of 4 starts: s9.sql\n"), osLogon,
         ResumeCheck::LIST_CHANGED, 0, false,
         "the load it records stopped at script 3 of 4, s9.sql, but COMMIT_ALL.bat now names 4 "
         "scripts with s3.sql in that place",
         std::nullopt},
        {"a longer list then", os + Stamped("Script 3 of 5 starts: s3.sql\n"), scottLogon,
         ResumeCheck::OTHER_TARGET, 0, false,
         "the load it records ran into database ORCL, OS authentication, this one into "
         "database ORCL, user scott",
         std::nullopt},
        {"a longer list then, same logon", os + Stamped("Script 5 of 5 starts: s5.sql\n"), osLogon,
         ResumeCheck::LIST_CHANGED, 0, false,
         "the load it records stopped at script 5 of 5, s5.sql, but COMMIT_ALL.bat now names 4 "
         "scripts",
         std::nullopt},
    };
    for (const ResumeCase& c : cases) {
        SCOPED_TRACE(c.name);
        // The log is removed first, so a case without a log really has none.
        std::filesystem::remove(m_folder.File("plusrun.log"));
        if (c.log)
            m_folder.Write("plusrun.log", *c.log);
        SetLogon(c.logon);
        const ResumeCheck check = Session().CheckResume();
        EXPECT_EQ(check.m_outcome, c.outcome);
        EXPECT_EQ(check.m_nFirst, c.nFirst);
        EXPECT_EQ(check.m_bPartWay, c.bPartWay);
        EXPECT_EQ(check.m_strReason, c.reason);
        EXPECT_EQ(Session().ResumeOffer(), c.offer);
    }
    // A bare name matches regardless of case, a full path matches too, and an unknown name gives
    // nullopt.
    EXPECT_EQ(Session().FindScript("S3.SQL"), 2u);
    EXPECT_EQ(Session().FindScript(m_folder.Path() + "s4.sql"), 3u);
    EXPECT_EQ(Session().FindScript("s9.sql"), std::nullopt);
}

// A load taken up in a script that stopped part-way says so with the scripts it skips.
TEST_F(LoadSessionTest, ThePartWayScriptIsNamed) {
    // true marks the script at index 2 as stopped part-way, so the skipped text names it after the
    // skipped scripts.
    Session().TakeUp(2, true);
    EXPECT_EQ(Session().SkippedText(),
              "Skipped: s1.sql\nSkipped: s2.sql\ns3.sql stopped part-way; what it committed is "
              "kept; it runs again from its start\n");
    ASSERT_TRUE(Session().OpenLog());
    // OpenLog writes the skipped text as its first stamped entry.
    EXPECT_EQ(Log(), "[] " + Session().SkippedText());
}

#ifndef _WIN32 // FIFOs and /dev are POSIX's alone
// A FIFO would block the log's open for ever, a device would swallow it.
TEST_F(LoadSessionTest, ALogThatIsNoFileIsRefused) {
    // mkfifo returns 0 on success. OpenLog then fails, and CheckResume finds nothing to resume
    // instead of reading the FIFO.
    ASSERT_EQ(mkfifo(m_folder.File("plusrun.log").c_str(), 0600), 0);
    EXPECT_FALSE(Session().OpenLog());
    EXPECT_EQ(Session().CheckResume().m_outcome, ResumeCheck::NOTHING);
    std::filesystem::remove(m_folder.File("plusrun.log"));
    std::filesystem::create_symlink("/dev/null", m_folder.File("plusrun.log"));
    EXPECT_FALSE(Session().OpenLog());
}
#endif

struct KeptCase {
    const char* name;
    Logon first;
    Logon second;
    bool kept;
};

// A pass holds when database, user and kind of authentication match. The password does not count,
// and under OS authentication neither does the typed user.
TEST_F(LoadSessionTest, APassedTestHoldsForTheSameLogonOnly) {
    const KeptCase cases[] = {
        {"same logon", {"scott", "tiger", "ORCL", false}, {"scott", "tiger", "ORCL", false}, true},
        {"another password",
         {"scott", "tiger", "ORCL", false},
         {"scott", "lion", "ORCL", false},
         true},
        {"OS authentication, another user typed",
         {"a", "", "ORCL", true},
         {"b", "", "ORCL", true},
         true},
        {"another user",
         {"scott", "tiger", "ORCL", false},
         {"adams", "tiger", "ORCL", false},
         false},
        {"another database",
         {"scott", "tiger", "ORCL", false},
         {"scott", "tiger", "TEST", false},
         false},
        {"OS authentication",
         {"scott", "tiger", "ORCL", false},
         {"scott", "tiger", "ORCL", true},
         false},
    };
    for (const KeptCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewLoad();
        ASSERT_TRUE(Session().OpenLog());
        SetLogon(c.first);
        // Before any test has passed there is nothing to keep.
        EXPECT_FALSE(Session().KeepPassedTest());
        ASSERT_EQ(Session().TestConnection().m_outcome, ConnectionTestResult::PASSED);

        SetLogon(c.second);
        EXPECT_EQ(Session().KeepPassedTest(), c.kept);
        // Keeping writes one log line naming the first script; refusing writes nothing.
        EXPECT_EQ(Transcript(), c.kept ? "[] Connection test kept: " + m_folder.Path() +
                                             "s1.sql already ran against this database with this "
                                             "logon and is not run again\n"
                                       : "");
        if (!c.kept)
            Session().TestConnection();
        // A kept test does not call the runner again. Tallies stay at one either way, so a second
        // test's tally replaces the first's.
        EXPECT_EQ(Ran().size(), c.kept ? 1u : 2u);
        EXPECT_EQ(Session().Tallies().size(), 1u);
    }
}

TEST_F(LoadSessionTest, AFailedTestForgetsAnEarlierPass) {
    ASSERT_TRUE(Session().OpenLog());
    ASSERT_EQ(Session().TestConnection().m_outcome, ConnectionTestResult::PASSED);
    Session().SetLogon("", "", "TEST", true);
    // Call 1 is the second test, now into TEST.
    Runner().m_results[1] = RUN_ORA_12154;
    const ConnectionTestResult failed = Session().TestConnection();
    EXPECT_EQ(failed.m_outcome, ConnectionTestResult::FAILED);
    // What stopped it stays, for the end lines of a load that ends here.
    ASSERT_EQ(Session().Tallies().size(), 1u);
    EXPECT_EQ(Session().Tallies()[0].m_nResult, RUN_ORA_12154);

    // Back to the logon that passed: the test runs again.
    Session().SetLogon("", "", "ORCL", true);
    // The failure cleared the earlier pass, so even the logon that passed is not kept; Ran shows
    // only the two tests.
    EXPECT_FALSE(Session().KeepPassedTest());
    EXPECT_THAT(Ran(), ElementsAre("s1.sql", "s1.sql"));
}

struct EndCase {
    const char* name;
    // The connection test's result; none when no test ran.
    std::optional<int> test;
    bool bRun;
    const char* log;
};

// Abandon is called twice to show the end is written once. A stop by the user, with every later
// script listed as not run, is logged only after a passed test with no run to the end. Without a
// test, or after a failed one, nothing is logged; after EndRun only the completed line stands.
TEST_F(LoadSessionTest, TheEndIsLoggedOnceAndWhenAStartedLoadIsAbandoned) {
    const EndCase cases[] = {
        {"never tested", std::nullopt, false, ""},
        {"test failed", RUN_ORA_01017, false, ""},
        {"abandoned after the test", RUN_OK, false,
         "[] Stopped by the user after s1.sql: 3 scripts not run\nNot run: s2.sql\nNot run: "
         "s3.sql\nNot run: s4.sql\n"},
        {"run to its end", RUN_OK, true, "[] Completed: 4 scripts ran\n"},
    };
    for (const EndCase& c : cases) {
        SCOPED_TRACE(c.name);
        NewLoad();
        ASSERT_TRUE(Session().OpenLog());
        if (c.test) {
            Runner().m_results[0] = *c.test;
            Session().TestConnection();
        }
        if (c.bRun) {
            Session().RunRest();
            Session().EndRun();
        }
        Session().Abandon();
        Session().Abandon();
        EXPECT_EQ(Transcript(), c.log);
    }
}

TEST_F(LoadSessionTest, TheLogOpensOnce) {
    // A second OpenLog on the same session succeeds without writing the skipped text again.
    Session().TakeUp(1);
    ASSERT_TRUE(Session().OpenLog());
    ASSERT_TRUE(Session().OpenLog());
    EXPECT_EQ(Log(), "[] Skipped: s1.sql\n");

    // A scripts folder that does not exist makes OpenLog fail.
    m_app.m_strScriptDir = m_folder.Path() + "missing/";
    NewLoad();
    EXPECT_FALSE(Session().OpenLog());
}

struct ClientCase {
    const char* name;
    // ORACLE_HOME, below the scratch folder; none for no Oracle home.
    std::optional<std::string> home;
    // The folder the fallback gives, below the scratch folder; none for no fallback.
    std::optional<std::string> fallback;
    // Whether FindClient reports a client found.
    bool bFound;
    // The client folder, below the scratch folder unless it is "/bin".
    std::string bin;
    int nKind;
};

TEST_F(LoadSessionTest, FindsTheClientInTheOracleHomeOrAsTheFallbackSays) {
    // home/bin holds only sqlplus, both/bin holds both clients, chosen holds plus80 with no bin
    // folder below it, and empty/bin holds no client.
    m_folder.Write("home/bin/sqlplus", "");
    m_folder.Write("both/bin/sqlplus", "");
    m_folder.Write("both/bin/plus80", "");
    m_folder.Write("chosen/plus80", "");
    m_folder.Write("empty/bin/readme", "");
    // When ORACLE_HOME is set, its bin folder decides and the fallback is never asked, even when
    // that folder has no client. Without a home, the fallback's folder is used as it is. With
    // neither, the folder becomes "/bin" and no client is found.
    const ClientCase cases[] = {
        {"home", "home", std::nullopt, true, "home/bin", CLIENT_SQLPLUS},
        {"home with both", "both", "chosen", true, "both/bin", CLIENT_PLUS80},
        {"home without a client", "empty", "chosen", false, "empty/bin", CLIENT_NONE},
        {"no home, a fallback", std::nullopt, "chosen", true, "chosen", CLIENT_PLUS80},
        {"no home, no fallback", std::nullopt, std::nullopt, false, "/bin", CLIENT_NONE},
    };
    for (const ClientCase& c : cases) {
        SCOPED_TRACE(c.name);
        MemoryKeyTree keys;
        // Only ORACLE_HOME is set, at the root of the in-memory key tree; the other cases leave
        // the tree empty.
        if (c.home)
            keys.m_root.m_values = {{"ORACLE_HOME", m_folder.Folder() + "/" + *c.home}};
        int nAsked = 0;
        const plusrun::ClientFallback fallback = [&]() -> std::optional<std::string> {
            ++nAsked;
            // The lambda dereferences c.fallback; it is handed to FindClient only when the case
            // has a fallback.
            return m_folder.Folder() + "/" + *c.fallback;
        };
        EXPECT_EQ(Session().FindClient(keys, c.fallback ? fallback : nullptr), c.bFound);
        EXPECT_EQ(m_app.m_strOracleBin, c.bin == "/bin" ? c.bin : m_folder.Folder() + "/" + c.bin);
        EXPECT_EQ(m_app.m_nClientKind, c.nKind);
        // The fallback is asked exactly once, and only when there is no home.
        EXPECT_EQ(nAsked, !c.home && c.fallback ? 1 : 0);
    }
}

} // namespace
