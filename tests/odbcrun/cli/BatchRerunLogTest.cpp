#include "BatchPgTest.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/SpawnedProcess.h"

#include <chrono>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

using namespace std::chrono_literals;

namespace {

// A text as UTF-16 little-endian with its mark, as the run writes the log.
std::string AsUtf16(const std::string& text) {
    return "\xFF\xFE" + Utf16Bytes(text);
}

} // namespace

// A load leaves three failures in its log. The user repairs the first, leaves the second,
// deletes the third, and saves the log in UTF-16 as written or in UTF-8 as an editor may:
// the rerun sends the repaired one (the row arrives), the one still failing stays with its
// new message, the deleted one is not run, and the old log is kept as .1.
TEST_F(BatchPgTest, RerunOfTheRepairedLog) {
    for (const bool utf8 : {false, true}) {
        SCOPED_TRACE(utf8 ? "UTF-8" : "UTF-16");
        m_database.Execute(u"drop table if exists people");
        for (const char* name : {"errors.log", "errors.log.1", "errors.log.2"}) {
            std::filesystem::remove(m_folder.File(name));
        }
        WriteScriptList(m_folder, {{"people.sql",
                                    "create table people (id int primary key, name varchar(20));\n"
                                    "go\n"
                                    "insert into peeple values (1, 'Zoë');\ngo\n"
                                    "insert into nowhere values (2, 'Bo');\ngo\n"
                                    "insert into people values (3, 'Al', 'extra');\ngo\n"}});
        ASSERT_EQ(BatchOnList({"--no-journal"}), 3) << m_err;
        const std::string written = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
        const std::string header =
            "/* ===== File '" + m_folder.File("people.sql") + "' ===== */\r\n";
        ASSERT_EQ(written.find(header), 0u) << written;

        std::string repaired = written;
        const size_t typo = repaired.find("peeple");
        ASSERT_NE(typo, std::string::npos);
        repaired.replace(typo, 6, "people");
        const size_t third = repaired.find("insert into people values (3");
        ASSERT_NE(third, std::string::npos);
        repaired.erase(third);
        if (utf8) {
            // Line feeds alone, as some editors save.
            std::string lf;
            for (char c : repaired) {
                if (c != '\r') {
                    lf += c;
                }
            }
            m_folder.Write("errors.log", lf);
        } else {
            m_folder.Write("errors.log", AsUtf16(repaired));
        }
        const std::string before = ScratchFolder::ReadFile(m_strLog);

        EXPECT_EQ(Batch({"--connect", m_strConnect, "--rerun-log", m_strLog}), 3) << m_err;
        EXPECT_EQ(m_out.substr(0, m_out.find('\n') + 1),
                  "Record 1 done: insert into people values (1, 'Zoë');\n");
        EXPECT_NE(m_out.find("Record 2 failed again: insert into nowhere values (2, 'Bo'); -- "
                             "ERROR: relation \"nowhere\" does not exist"),
                  std::string::npos)
            << m_out;
        EXPECT_NE(m_out.find("Rerun: 1 done, 1 still failing of 2 records\n"), std::string::npos)
            << m_out;
        EXPECT_EQ(Query("select name from people"), std::vector<std::string>{"Zoë"});
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog + ".1"), before);
        EXPECT_EQ(ErrorLogText(ScratchFolder::ReadFile(m_strLog)),
                  header + "insert into nowhere values (2, 'Bo');\r\n"
                           "/* ERROR: relation \"nowhere\" does not exist; Error while executing "
                           "the query,42P01,1 */\r\n");

        // Once the last failure is repaired the log ends empty and the status is 0.
        std::string last = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
        last.replace(last.find("nowhere"), 7, "people");
        m_folder.Write("errors.log", utf8 ? last : AsUtf16(last));
        EXPECT_EQ(Batch({"--connect", m_strConnect, "--rerun-log", m_strLog}), 0) << m_err;
        // Each rerun kept the log it read, and no earlier copy was replaced.
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog + ".1"), before);
        EXPECT_TRUE(std::filesystem::exists(m_strLog + ".2"));
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog), "");
        EXPECT_NE(m_out.find("The error log is empty"), std::string::npos) << m_out;
        EXPECT_EQ(Query("select count(*) from people"), std::vector<std::string>{"2"});
    }
}

// A log that can't be read stops before anything runs.
TEST_F(BatchPgTest, RerunOfAMissingLog) {
    EXPECT_EQ(Batch({"--connect", m_strConnect, "--rerun-log", m_folder.File("none.log")}), 2);
    EXPECT_NE(m_err.find("cannot read the error log"), std::string::npos) << m_err;
}

namespace {

// "insert into loaded values (k);" records, first to last, as the run writes them.
std::string InsertRecords(int first, int last, const std::string& extra = "") {
    std::string log = "/* ===== File '/r/a.sql' ===== */\r\n";
    for (int k = first; k <= last; ++k) {
        log += "insert into loaded select " + std::to_string(k) + extra +
               ";\r\n/* duplicate,23000,1 */\r\n";
    }
    return log;
}

} // namespace

class BatchRerunTest : public BatchPgTest {
protected:
    void SetUp() override {
        BatchPgTest::SetUp();
        if (!HasFatalFailure()) {
            m_database.Execute(u"create table loaded (k int)");
        }
    }
    int Rerun(const std::string& log) {
        return Batch({"--connect", m_strConnect, "--rerun-log", log});
    }
    bool StartRerun(SpawnedProcess& run) {
        return run.Start(ODBCRUN_PROGRAM,
                         {"--batch", "--connect", m_strConnect, "--rerun-log", m_strLog});
    }
    std::string Rows() { return Query("select count(*) from loaded")[0]; }
    std::string DistinctRows() { return Query("select count(distinct k) from loaded")[0]; }
    // Whether the rerun's table of marks stands in the database: it is made before the first
    // record is sent, and goes when the rerun ends.
    bool MarksTableExists() {
        return Query("select count(*) from pg_tables where tablename = 'odbcrun_rerun_journal'") !=
               std::vector<std::string>{"0"};
    }
    // Waits until no session but the test's own is left on the database: a killed client's
    // session may still be finishing the commit it was sent.
    bool WaitForNoOtherSession() {
        for (int i = 0; i < 2000; ++i) {
            if (Query("select count(*) from pg_stat_activity where datname = current_database() "
                      "and pid <> pg_backend_pid()") == std::vector<std::string>{"0"}) {
                return true;
            }
            std::this_thread::sleep_for(10ms);
        }
        return false;
    }
};

// A rerun killed with SIGKILL at several points (as it starts, and after a few or many
// records), then run again each time, sends every record exactly once: the table, which
// has no key, ends with each row once; the log is kept once, as it was first read.
TEST_F(BatchRerunTest, AKilledRerunSendsNoRecordTwice) {
    constexpr int kRecords = 150;
    const std::string log = AsUtf16(InsertRecords(1, kRecords, " from pg_sleep(0.01)"));
    m_folder.Write("errors.log", log);
    for (const int rows : {0, 1, 7, 25, 40, 30}) {
        SCOPED_TRACE("killed after " + std::to_string(rows) + " more rows");
        const int before = std::stoi(Rows());
        SpawnedProcess run;
        ASSERT_TRUE(StartRerun(run)) << run.Error();
        bool reached = false;
        for (int i = 0; i < 3000 && !reached; ++i) {
            reached = rows == 0 ? std::filesystem::exists(m_strLog + ".rerun")
                                : std::stoi(Rows()) >= before + rows;
            if (!reached) {
                std::this_thread::sleep_for(5ms);
            }
        }
        ASSERT_TRUE(reached) << run.Err();
        run.Signal(SIGKILL);
        ASSERT_EQ(run.Wait(20s), ProcessEnd::Signal(SIGKILL));
        ASSERT_TRUE(WaitForNoOtherSession());
        EXPECT_EQ(Rows(), DistinctRows());
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog), log);
    }
    EXPECT_EQ(Rerun(m_strLog), 0) << m_err;
    EXPECT_NE(m_out.find("Going on with the rerun of " + m_strLog + " that stopped part-way"),
              std::string::npos)
        << m_out;
    EXPECT_NE(m_out.find(" done by the rerun that stopped: insert into loaded select "),
              std::string::npos)
        << m_out;
    EXPECT_EQ(Rows(), std::to_string(kRecords));
    EXPECT_EQ(DistinctRows(), std::to_string(kRecords));
    EXPECT_EQ(ScratchFolder::ReadFile(m_strLog), "");
    EXPECT_EQ(ScratchFolder::ReadFile(m_strLog + ".1"), log);
    EXPECT_FALSE(std::filesystem::exists(m_strLog + ".2"));
    EXPECT_FALSE(std::filesystem::exists(m_strLog + ".rerun"));
    EXPECT_FALSE(std::filesystem::exists(m_strLog + ".rerun-new"));
    // The marks went with the rerun's end, and their table with them.
    EXPECT_FALSE(MarksTableExists());
}

// A log edited after its rerun stopped would send that rerun's records again: it is
// refused, naming the copy to put back.
TEST_F(BatchRerunTest, ALogEditedAfterAStoppedRerunIsRefused) {
    // A stopped rerun of another log, as a kill leaves it: its state is there.
    m_folder.Write("errors.log", AsUtf16(InsertRecords(1, 3)));
    m_folder.Write("errors.log.rerun", "odbcrun rerun 1\nkey rerun 0000000000000001\nlog 1 "
                                       "0000000000000002\ncopy " +
                                           m_strLog + ".1\nend\n");
    EXPECT_EQ(Rerun(m_strLog), 2);
    EXPECT_EQ(m_err, "odbcrun: the error log " + m_strLog +
                         " changed after a rerun of it stopped part-way; that rerun's committed "
                         "records would be sent again. Put back its copy " +
                         m_strLog + ".1 and run --rerun-log again to finish it, or remove " +
                         m_strLog + ".rerun to rerun the log as it is now\n");
    EXPECT_FALSE(MarksTableExists());
}

// What is no regular file is refused before anything is sent, and left as it is: a
// folder, a FIFO (which would block the open), a socket, a device, a link to a FIFO.
TEST_F(BatchRerunTest, WhatIsNoRegularFileIsRefusedUnchanged) {
    std::filesystem::create_directory(m_folder.File("folder.log"));
    ASSERT_EQ(mkfifo(m_folder.File("fifo.log").c_str(), 0600), 0);
    std::filesystem::create_symlink(m_folder.File("fifo.log"), m_folder.File("link.log"));
    const int sock = socket(AF_UNIX, SOCK_STREAM, 0);
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    const std::string socketPath = m_folder.File("socket.log");
    ASSERT_LT(socketPath.size(), sizeof address.sun_path);
    std::strcpy(address.sun_path, socketPath.c_str());
    ASSERT_EQ(bind(sock, reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    const struct {
        std::string path, reason;
        std::filesystem::file_type type;
    } cases[] = {
        {m_folder.File("folder.log"), "is a folder", std::filesystem::file_type::directory},
        {m_folder.File("fifo.log"), "is a FIFO (named pipe)", std::filesystem::file_type::fifo},
        {m_folder.File("link.log"), "is a FIFO (named pipe)", std::filesystem::file_type::fifo},
        {socketPath, "is a socket", std::filesystem::file_type::socket},
        {"/dev/null", "is a device", std::filesystem::file_type::character},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(Rerun(c.path), 2) << c.path;
        EXPECT_EQ(m_err,
                  "odbcrun: the error log " + c.path + " " + c.reason + ", not a regular file\n");
        EXPECT_EQ(std::filesystem::status(c.path).type(), c.type) << c.path;
        EXPECT_FALSE(std::filesystem::exists(c.path + ".1")) << c.path;
    }
    close(sock);
    EXPECT_TRUE(std::filesystem::is_symlink(m_folder.File("link.log")));
    EXPECT_FALSE(MarksTableExists());
}

// Where the log can't be kept or rewritten, the rerun stops before its first statement:
// the log stays as it was and nothing reaches the server. A name taken by a folder is no
// earlier copy: the copy goes to the next free name and the folder stays.
TEST_F(BatchRerunTest, WhereTheLogCantBeRewrittenNothingIsSent) {
    const std::string log = AsUtf16(InsertRecords(1, 2));
    {
        SCOPED_TRACE("the new log's name taken by a folder");
        m_folder.Write("errors.log", log);
        std::filesystem::create_directory(m_strLog + ".rerun-new");
        EXPECT_EQ(Rerun(m_strLog), 2);
        EXPECT_EQ(m_err, "odbcrun: the new error log " + m_strLog +
                             ".rerun-new is a folder, not a regular file\n");
        EXPECT_FALSE(MarksTableExists());
        std::filesystem::remove(m_strLog + ".rerun-new");
    }
    {
        SCOPED_TRACE("a read-only folder");
        ScratchFolder readOnly{"odbcrun-ro-"};
        const std::string path = readOnly.Write("errors.log", log);
        // Root writes in a folder without write rights; an immutable one stops it too.
        const bool root = getuid() == 0;
        SpawnedProcess lock;
        ASSERT_TRUE(root ? lock.Start("chattr", {"+i", readOnly.Folder()})
                         : lock.Start("chmod", {"0555", readOnly.Folder()}));
        if (lock.Wait(20s) != ProcessEnd::Exit(0)) {
            GTEST_SKIP() << "the folder could not be made read-only: " << lock.Err();
        }
        const int status = Rerun(path);
        const std::string err = m_err;
        SpawnedProcess unlock;
        ASSERT_TRUE(root ? unlock.Start("chattr", {"-i", readOnly.Folder()})
                         : unlock.Start("chmod", {"0755", readOnly.Folder()}));
        EXPECT_EQ(unlock.Wait(20s), ProcessEnd::Exit(0));
        EXPECT_EQ(status, 2);
        EXPECT_EQ(err, "odbcrun: can't keep a copy of the error log as " + path + ".1: " +
                           (root ? "Operation not permitted" : "Permission denied") + "\n");
        EXPECT_EQ(readOnly.Read("errors.log"), log);
        EXPECT_FALSE(MarksTableExists());
    }
    {
        SCOPED_TRACE("the first copy's name taken by a folder");
        std::filesystem::create_directory(m_strLog + ".1");
        EXPECT_EQ(Rerun(m_strLog), 0) << m_err;
        EXPECT_TRUE(std::filesystem::is_directory(m_strLog + ".1"));
        EXPECT_EQ(ScratchFolder::ReadFile(m_strLog + ".2"), log);
        EXPECT_NE(m_out.find("(the previous log is " + m_strLog + ".2)"), std::string::npos)
            << m_out;
        EXPECT_EQ(Rows(), "2");
    }
}

// A log reached through a link is rewritten where it stands; the link stays a link, and
// the copy is kept beside the log itself.
TEST_F(BatchRerunTest, ALinkedLogIsRewrittenInItsTarget) {
    ScratchFolder elsewhere{"odbcrun-target-"};
    const std::string target = elsewhere.Write(
        "real.log",
        AsUtf16(InsertRecords(1, 1) + "insert into nowhere values (2);\r\n/* x,42P01,1 */\r\n"));
    std::filesystem::create_symlink(target, m_strLog);
    EXPECT_EQ(Rerun(m_strLog), 3) << m_err;
    EXPECT_TRUE(std::filesystem::is_symlink(m_strLog));
    EXPECT_EQ(std::filesystem::read_symlink(m_strLog), target);
    EXPECT_EQ(ErrorLogText(elsewhere.Read("real.log")),
              "/* ===== File '/r/a.sql' ===== */\r\ninsert into nowhere values (2);\r\n"
              "/* ERROR: relation \"nowhere\" does not exist; Error while executing the "
              "query,42P01,1 */\r\n");
    EXPECT_TRUE(std::filesystem::exists(target + ".1"));
    EXPECT_FALSE(std::filesystem::exists(m_strLog + ".1"));
    EXPECT_EQ(Rows(), "1");
}

// UTF-16 big-endian, and UTF-16 without a mark in either order, are read as such: the
// records run, and the rewritten log is UTF-16 little-endian as the run writes it.
TEST_F(BatchRerunTest, Utf16OfEitherOrderIsRead) {
    const std::u16string text = FromUtf8(
        InsertRecords(1, 1) + "insert into nowhere values ('Zoë');\r\n/* x,42P01,1 */\r\n");
    std::string little, big;
    for (const char16_t c : text) {
        little += {static_cast<char>(c & 0xFF), static_cast<char>(c >> 8)};
        big += {static_cast<char>(c >> 8), static_cast<char>(c & 0xFF)};
    }
    const struct {
        const char* name;
        std::string bytes, note;
    } cases[] = {
        {"big-endian with its mark", "\xFE\xFF" + big, ""},
        {"little-endian without a mark", little,
         "odbcrun: the error log has no byte-order mark; it reads as UTF-16 little-endian\n"},
        {"big-endian without a mark", big,
         "odbcrun: the error log has no byte-order mark; it reads as UTF-16 big-endian\n"},
    };
    int rows = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_folder.Write("errors.log", c.bytes);
        EXPECT_EQ(Rerun(m_strLog), 3);
        EXPECT_EQ(m_err, c.note);
        EXPECT_EQ(Rows(), std::to_string(++rows));
        const std::string rewritten = ScratchFolder::ReadFile(m_strLog);
        EXPECT_EQ(rewritten.substr(0, 2), "\xFF\xFE");
        EXPECT_NE(ErrorLogText(rewritten).find("insert into nowhere values ('Zoë');"),
                  std::string::npos)
            << ErrorLogText(rewritten);
    }
}

// A failed BULK INSERT stands under a header of its own, not under the script before it,
// and the rerun keeps it there.
TEST_F(BatchRerunTest, AFailedBulkInsertHasItsOwnHeader) {
    WriteScriptList(m_folder, {{"a.sql", "insert into nowhere values (1);\n"}});
    m_folder.Write("t1.bcp", "1\n");
    m_folder.Write("scripts.txt", "a.sql\nt1.bcp\n");
    EXPECT_EQ(BatchOnList({"--no-journal"}), 3) << m_err;
    const std::string log = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
    const std::string bcpHeader = "/* ===== File '" + m_folder.File("t1.bcp") + "' ===== */\r\n";
    const size_t scriptAt = log.find("/* ===== File '" + m_folder.File("a.sql") + "' ===== */");
    const size_t bcpAt = log.find(bcpHeader);
    ASSERT_NE(scriptAt, std::string::npos) << log;
    ASSERT_NE(bcpAt, std::string::npos) << log;
    EXPECT_EQ(log.find("BULK INSERT dbo.[t1]"), bcpAt + bcpHeader.size()) << log;

    EXPECT_EQ(Rerun(m_strLog), 3) << m_err;
    const std::string rewritten = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
    EXPECT_EQ(rewritten.find("BULK INSERT dbo.[t1]"), rewritten.find(bcpHeader) + bcpHeader.size())
        << rewritten;
}

// A batch cut by a lost connection is left to --resume: the log holds it as comment lines
// the rerun does not send, and the resume sends it, so every row arrives once.
TEST_F(BatchRerunTest, ABatchCutByALostConnectionIsLeftToTheResume) {
    m_database.Execute(u"create table hold (x int)");
    m_database.Execute(u"insert into hold values (1)");
    WriteScriptList(m_folder, {{"a.sql", "insert into loaded values (1);\ngo\n"
                                         "select pg_sleep(30) from hold;\n"
                                         "insert into loaded values (2);\ngo\n"
                                         "insert into loaded values (3);\ngo\n"}});
    SpawnedProcess run;
    ASSERT_TRUE(run.Start(ODBCRUN_PROGRAM, {"--batch", "--connect", m_strConnect, "--error-log",
                                            m_strLog, m_folder.File("scripts.txt")}));
    const std::string sleeping = "select pid from pg_stat_activity where datname = '" +
                                 m_strDatabase +
                                 "' and query like '%pg_sleep(30) from hold%' and pid <> "
                                 "pg_backend_pid()";
    std::vector<std::string> pid;
    for (int i = 0; i < 2000 && pid.empty(); ++i) {
        pid = Observe(sleeping);
        if (pid.empty()) {
            std::this_thread::sleep_for(10ms);
        }
    }
    ASSERT_EQ(pid.size(), 1u) << run.Err();
    m_database.Execute(u"delete from hold");
    Observe("select pg_terminate_backend(" + pid[0] + ")");
    EXPECT_EQ(run.Wait(30s), ProcessEnd::Exit(1)) << run.Err();
    const std::string log = ErrorLogText(ScratchFolder::ReadFile(m_strLog));
    EXPECT_NE(log.find("/* ===== Left to --resume: connection lost; not rerun from this log "
                       "===== */\r\n-- select pg_sleep(30) from hold;\r\n"
                       "-- insert into loaded values (2);\r\n/* "),
              std::string::npos)
        << log;

    EXPECT_EQ(Rerun(m_strLog), 3) << m_err;
    EXPECT_NE(m_out.find("Record 1 left to --resume: select pg_sleep(30) from hold;"),
              std::string::npos)
        << m_out;
    EXPECT_EQ(Rows(), "1");

    EXPECT_EQ(BatchOnList({"--resume"}), 0) << m_err << m_out;
    EXPECT_EQ(Query("select k from loaded order by k"), (std::vector<std::string>{"1", "2", "3"}));
}
