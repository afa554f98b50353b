#include "BatchPgTest.h"
#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/cli/BatchPlan.h"
#include "odbcrun/cli/BatchView.h"
#include "odbcrun/cli/OdbcLoadTarget.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/sys/JournalFile.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/SpawnedProcess.h"

#include <chrono>
#include <csignal>
#include <cstdio>
#include <fcntl.h>
#include <sys/stat.h>
#include <thread>

using namespace odbcrun;

using namespace std::chrono_literals;

namespace {

// A script of `batches` batches inserting the keys first..first+batches-1 into a table
// without a key, so that a batch sent twice shows as a duplicate. The batch after `pause`
// sleeps on the server first while the table hold has a row, a moment to kill the loader
// in; a resumed run sends that batch again and, hold emptied, doesn't wait.
std::string InsertScript(int first, int batches, int pause = 0) {
    std::string script;
    for (int i = first; i < first + batches; ++i) {
        if (i == pause) {
            script += "select pg_sleep(30) from hold;\n";
        }
        script += "insert into loaded values (" + std::to_string(i) + ");\ngo\n";
    }
    return script;
}

} // namespace

class BatchResumeTest : public BatchPgTest {
protected:
    void SetUp() override {
        BatchPgTest::SetUp();
        if (HasFatalFailure()) {
            return;
        }
        WriteScriptList(m_folder,
                        {{"schema.sql", "create table loaded (k int);\ncreate table hold (x int);\n"
                                        "insert into hold values (1);\n"},
                         {"first.sql", InsertScript(1, 10)},
                         {"second.sql", InsertScript(11, 10)}});
    }

    // Starts the batch mode as a process of its own on the list.
    bool StartProgram(SpawnedProcess& run) {
        return run.Start(ODBCRUN_PROGRAM, {"--batch", "--connect", m_strConnect, "--error-log",
                                           m_strLog, m_folder.File("scripts.txt")});
    }

    // Waits until the loader's session sleeps on the server, then kills it with SIGKILL.
    bool KillWhileItSleeps(SpawnedProcess& run) {
        const std::u16string query = u"select count(*) from pg_stat_activity where datname = '" +
                                     FromUtf8(m_strDatabase) +
                                     u"' and query like '%pg_sleep(30) from hold%' and pid <> "
                                     u"pg_backend_pid()";
        bool sleeping = false;
        for (int i = 0; i < 2000 && !sleeping; ++i) {
            sleeping = Observe(query) == std::vector<std::u16string>{u"1"};
            if (!sleeping) {
                std::this_thread::sleep_for(10ms);
            }
        }
        run.Signal(SIGKILL);
        const ProcessEnd end = run.Wait(20s);
        // The server finds its client gone only when it next writes to it: the session
        // is ended so that it holds nothing the test goes on to use.
        Observe(u"select pg_terminate_backend(pid) from pg_stat_activity where datname = '" +
                FromUtf8(m_strDatabase) +
                u"' and query like '%pg_sleep(30) from hold%' and pid <> "
                u"pg_backend_pid()");
        m_database.Execute(u"delete from hold");
        return sleeping && end == ProcessEnd::Signal(SIGKILL);
    }

    std::string Keys() {
        std::string keys;
        for (const std::string& k : Query("select k from loaded order by k")) {
            keys += k + " ";
        }
        return keys;
    }
    static std::string AllKeys(int last) {
        std::string keys;
        for (int i = 1; i <= last; ++i) {
            keys += std::to_string(i) + " ";
        }
        return keys;
    }
    std::string Journal() { return ScratchFolder::ReadFile(m_folder.File("scripts.txt.journal")); }
};

// Killed in the middle of a script, the load resumes after its last committed batch:
// every row is there exactly once, and the resumed run completes its journal.
TEST_F(BatchResumeTest, ALoadKilledMidScriptResumesWithEveryRowOnce) {
    m_folder.Write("second.sql", InsertScript(11, 10, 15));
    SpawnedProcess run;
    ASSERT_TRUE(StartProgram(run)) << run.Error();
    ASSERT_TRUE(KillWhileItSleeps(run)) << run.Err();
    EXPECT_EQ(Keys(), AllKeys(14));
    EXPECT_NE(Journal().find("batch 2 4 "), std::string::npos) << Journal();
    EXPECT_EQ(Journal().find("end "), std::string::npos) << Journal();

    EXPECT_EQ(BatchOnList({"--resume"}), 0) << m_err;
    EXPECT_EQ(m_out, "Already loaded: schema.sql\n"
                     "Already loaded: first.sql\n"
                     "second.sql: 6 batches done, 0 failed\n"
                     "Completed: 6 batches done, 0 failed, in 3 entries; took T\n");
    EXPECT_EQ(Keys(), AllKeys(20));
    EXPECT_EQ(Query("select count(*) from loaded"), std::vector<std::string>{"20"});
    EXPECT_TRUE(Journal().ends_with("end completed\n")) << Journal();

    // A finished run has nothing to resume.
    EXPECT_EQ(BatchOnList({"--resume"}), 2);
    EXPECT_NE(m_err.find("completed; there is nothing to resume"), std::string::npos) << m_err;
}

// A script changed since the run stopped in it can't be resumed: where its batches start
// is no longer known. --restart loads the list from its start instead, with a new journal.
TEST_F(BatchResumeTest, AChangedScriptIsRefusedUnlessRestarted) {
    m_folder.Write("second.sql", InsertScript(11, 10, 13));
    SpawnedProcess run;
    ASSERT_TRUE(StartProgram(run)) << run.Error();
    ASSERT_TRUE(KillWhileItSleeps(run)) << run.Err();
    EXPECT_EQ(Keys(), AllKeys(12));

    m_folder.Write("second.sql", InsertScript(11, 10));
    EXPECT_EQ(BatchOnList({"--resume"}), 2);
    EXPECT_EQ(m_out, "");
    EXPECT_NE(m_err.find("cannot resume: second.sql changed since the run stopped in it"),
              std::string::npos)
        << m_err;
    EXPECT_EQ(Keys(), AllKeys(12));

    m_database.Execute(u"drop table loaded");
    m_database.Execute(u"drop table hold");
    EXPECT_EQ(BatchOnList({"--restart"}), 0) << m_err;
    EXPECT_EQ(Keys(), AllKeys(20));
}

// A script loaded before the kill is skipped by the resume while its bytes are those loaded:
// only touched, it still counts; edited (even with its size and time put back), the resume is
// refused, naming it and the ways on, and nothing is sent.
TEST_F(BatchResumeTest, ALoadedScriptIsSkippedOnlyWhileItsContentIsUnchanged) {
    const std::string first = m_folder.File("first.sql");
    const struct {
        const char* name;
        std::string bytes; // first.sql after the kill
        bool keepTime;     // its modification time put back as it was
        bool resumes;
    } cases[] = {
        {"touched", InsertScript(1, 10), false, true},
        {"edited, same size and time", "insert into loaded values (9);\ngo\n" + InsertScript(2, 9),
         true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_database.Execute(u"drop table if exists loaded");
        m_database.Execute(u"drop table if exists hold");
        std::remove(m_folder.File("scripts.txt.journal").c_str());
        m_folder.Write("first.sql", InsertScript(1, 10));
        m_folder.Write("second.sql", InsertScript(11, 10, 15));
        SpawnedProcess run;
        ASSERT_TRUE(StartProgram(run)) << run.Error();
        ASSERT_TRUE(KillWhileItSleeps(run)) << run.Err();
        ASSERT_EQ(Keys(), AllKeys(14));

        struct stat before {};
        ASSERT_EQ(stat(first.c_str(), &before), 0);
        m_folder.Write("first.sql", c.bytes);
        const timespec times[2] = {before.st_atim,
                                   c.keepTime ? before.st_mtim : timespec{1000000000, 0}};
        ASSERT_EQ(utimensat(AT_FDCWD, first.c_str(), times, 0), 0);

        const int status = BatchOnList({"--resume"});
        if (c.resumes) {
            EXPECT_EQ(status, 0) << m_err;
            EXPECT_NE(m_out.find("Already loaded: first.sql\n"), std::string::npos) << m_out;
            EXPECT_EQ(Keys(), AllKeys(20));
            EXPECT_EQ(Query("select count(*) from loaded"), std::vector<std::string>{"20"});
        } else {
            EXPECT_EQ(status, 2);
            EXPECT_EQ(m_out, "");
            EXPECT_NE(m_err.find("cannot resume: first.sql changed since it was loaded: restore "
                                 "it to resume (--restart loads the list from its start)"),
                      std::string::npos)
                << m_err;
            EXPECT_EQ(Keys(), AllKeys(14));
        }
    }
}

// A journal of a load into another database is refused.
TEST_F(BatchResumeTest, AJournalOfAnotherDatabaseIsRefused) {
    m_folder.Write("second.sql", InsertScript(11, 10, 13));
    SpawnedProcess run;
    ASSERT_TRUE(StartProgram(run)) << run.Error();
    ASSERT_TRUE(KillWhileItSleeps(run)) << run.Err();
    const std::string journal = Journal();
    const std::string other = "database " + m_strDatabase + "\n";
    const size_t at = journal.find(other);
    ASSERT_NE(at, std::string::npos) << journal;
    m_folder.Write("scripts.txt.journal", journal.substr(0, at) + "database elsewhere\n" +
                                              journal.substr(at + other.size()));
    EXPECT_EQ(BatchOnList({"--resume"}), 2);
    EXPECT_NE(m_err.find("the journal is of a load into database elsewhere"), std::string::npos)
        << m_err;
    EXPECT_EQ(Keys(), AllKeys(12));
}

// The journal table is written in each batch's own transaction: when the process dies
// after a commit but before the journal file heard of it, the table still knows, and the
// resumed run neither repeats nor skips a batch. Without the table that batch is repeated.
// The death is played in the process: a journal that loses the record of batch 5 of
// first.sql and stops the run there, leaving the file as a kill would.
TEST_F(BatchResumeTest, TheJournalTableKeepsABatchTheFileMissed) {
    for (const bool withTable : {true, false}) {
        SCOPED_TRACE(withTable ? "with the table" : "without the table");
        m_database.Execute(u"drop table if exists loaded");
        m_database.Execute(u"drop table if exists hold");
        m_database.Execute(u"drop table if exists load_journal");
        std::filesystem::remove(m_folder.File("scripts.txt.journal"));
        BatchOptions options;
        std::string error;
        std::vector<std::string> args = {"--batch", "--connect", m_strConnect};
        if (withTable) {
            args.insert(args.end(), {"--journal-table", "load_journal"});
        } else {
            args.push_back("--no-journal-table");
        }
        args.push_back(m_folder.File("scripts.txt"));
        ASSERT_TRUE(ParseBatchOptions(args, options, error)) << error;
        odbcrun::LoadPlan plan;
        ASSERT_TRUE(PlanFromOptions(options, plan, error)) << error;

        COdbcConnection connection;
        connection.m_strConnect = FromUtf8(m_strConnect);
        ASSERT_EQ(connection.Connect(), 0);
        OdbcLoadTarget target(connection);
        odbcrun::FileJournalStore journals;
        odbcrun::PreparedLoad load = odbcrun::PrepareLoad(plan, &target, journals);
        ASSERT_FALSE(load.Refused()) << load.m_strRefusal;
        std::ostringstream out, err;

        std::atomic<int> runState{RUN_STATE_IDLE};
        class LosingJournal : public BatchJournal {
        public:
            LosingJournal(BatchJournal& next, std::atomic<int>& runState)
                : m_next(next), m_runState(runState) {}
            void EntryStarted(int e, const std::u16string& t, const std::u16string& p) override {
                m_next.EntryStarted(e, t, p);
            }
            std::u16string BatchRecord(int e, uint64_t b, uint64_t o) override {
                return m_next.BatchRecord(e, b, o);
            }
            void BatchCommitted(int e, uint64_t b, uint64_t o) override {
                if (e == 1 && b == 5) {
                    m_runState = RUN_STATE_STOP;
                    return;
                }
                m_next.BatchCommitted(e, b, o);
            }
            void EntryFinished(int e, const ScriptContent* c) override {
                m_next.EntryFinished(e, c);
            }

        private:
            BatchJournal& m_next;
            std::atomic<int>& m_runState;
        } losing(*load.Journal(), runState);

        std::atomic<bool> ignoreErrors{true};
        BatchView view(out, err, false);
        ExecuteScripts({&connection}, view, plan.m_list, runState, ignoreErrors, u"", &losing);
        connection.Disconnect();
        EXPECT_EQ(Keys(), AllKeys(5));
        EXPECT_NE(Journal().find("batch 1 4 "), std::string::npos) << Journal();
        EXPECT_EQ(Journal().find("batch 1 5 "), std::string::npos) << Journal();

        std::vector<std::string> resume = {"--resume"};
        if (withTable) {
            resume.insert(resume.end(),
                          {"--journal-table", "load_journal", "--keep-journal-table"});
        } else {
            resume.push_back("--no-journal-table");
        }
        EXPECT_EQ(BatchOnList(resume), 0) << m_err;
        if (withTable) {
            EXPECT_EQ(Keys(), AllKeys(20));
            EXPECT_EQ(Query("select count(*) from load_journal where entry_no = 1"),
                      std::vector<std::string>{"10"});
        } else {
            EXPECT_EQ(Query("select count(*) from loaded where k = 5"),
                      std::vector<std::string>{"2"});
            EXPECT_EQ(Query("select count(*) from loaded"), std::vector<std::string>{"21"});
        }
    }
}

// A journal table name that isn't a plain name never reaches the server.
TEST_F(BatchResumeTest, AJournalTableNameMustBePlain) {
    EXPECT_EQ(BatchOnList({"--journal-table", "j; drop table x"}), 2);
    EXPECT_NE(m_err.find("--journal-table takes a plain name"), std::string::npos) << m_err;
    EXPECT_EQ(ScratchFolder::ReadFile(m_folder.File("scripts.txt.journal")), "");
}

// A list in a folder that can't be written to still loads, without a journal; the journal
// table can't do without the file, so asking for it stops the run before it starts.
TEST_F(BatchResumeTest, AListWhereNoJournalCanBeWrittenStillLoads) {
    std::filesystem::create_directory(m_folder.File("scripts.txt.journal"));
    EXPECT_EQ(BatchOnList(), 0) << m_err;
    EXPECT_NE(m_err.find("the run goes on without a journal"), std::string::npos) << m_err;
    EXPECT_EQ(Keys(), AllKeys(20));

    EXPECT_EQ(BatchOnList({"--journal-table", "load_journal"}), 2);
    EXPECT_NE(m_err.find("cannot write the journal"), std::string::npos) << m_err;
    EXPECT_EQ(Keys(), AllKeys(20));
}
