#include "LoadPreparationFakes.h"

#include "common/core/LocalTime.h"
#include "odbcrun/core/journal/TableJournal.h"
#include "odbcrun/core/load/LoadPreparation.h"

#include <gtest/gtest.h>

#include <ctime>
#include <filesystem>
#include <optional>

using namespace odbcrun;

using odbcrun::JournalChoice;

namespace {

constexpr const char16_t* kJournal = u"/d/scripts.txt.journal";
constexpr int64_t kJournalTime = 1700000000000000000;

// The journal a run into server and database left when it stopped after batch 2 of a.sql,
// which then had aSize bytes.
std::string StoppedJournal(const std::string& server = "srv", const std::string& database = "db",
                           uint64_t aSize = 10) {
    return JournalHeaderText({"r1", "/d/scripts.txt", server, database}) +
           JournalBatchLine(0, 2, 50, aSize, 100, "a.sql");
}

std::string NewJournal(const std::string& server = "srv") {
    return JournalHeaderText({"r1", "/d/scripts.txt", server, "db"});
}

// A time as the refusal of a repeated load names it: local time to the minute.
std::string LocalMinute(int64_t nanoseconds) {
    const std::time_t seconds = static_cast<std::time_t>(nanoseconds / 1000000000);
    std::tm local{};
    common::ToLocalTime(seconds, local);
    char text[32];
    std::strftime(text, sizeof text, "%Y-%m-%d %H:%M", &local);
    return text;
}

} // namespace

// A list of two scripts in /d, each with its size and time, and a server "srv" with
// database "db".
class LoadPreparationTest : public ::testing::Test {
protected:
    LoadPreparationTest() {
        m_plan.m_list.m_strListFile = u"/d/scripts.txt";
        m_plan.m_list.m_strScriptDir = u"/d/";
        m_plan.m_list.m_arrScripts = {u"a.sql", u"b.sql"};
        m_store.m_stamps[u"/d/a.sql"] = {10, 100};
        m_store.m_stamps[u"/d/b.sql"] = {20, 200};
        m_store.m_stamps[kJournal] = {99, kJournalTime};
    }

    odbcrun::PreparedLoad Prepare(const odbcrun::AskToContinue& ask = {},
                                  const odbcrun::AskToResend& resend = {}) {
        return odbcrun::PrepareLoad(m_plan, &m_target, m_store, ask, resend);
    }
    // The journal, its run id read as "r1": a new run's id is drawn anew each time.
    std::optional<std::string> JournalText() const {
        const auto found = m_store.m_files.find(kJournal);
        if (found == m_store.m_files.end()) {
            return std::nullopt;
        }
        std::string text = found->second;
        const size_t run = text.find("\nrun ");
        const size_t end = run == std::string::npos ? run : text.find('\n', run + 1);
        return end == std::string::npos ? text : text.replace(run, end - run, "\nrun r1");
    }
    // The run id the journal file holds.
    std::string JournalRun() const {
        JournalState state;
        std::string error;
        EXPECT_TRUE(ParseJournal(m_store.m_files.at(kJournal), state, error)) << error;
        return state.m_header.m_strRun;
    }

    odbcrun::LoadPlan m_plan;
    MemoryJournalStore m_store;
    FakeLoadTarget m_target;
};

// The journal file beside the list: a new one, or with --resume the earlier run's, when it
// is of this list, server and database and the script it stopped in is unchanged.
TEST_F(LoadPreparationTest, TheJournalIsStartedResumedOrRefused) {
    const char* const restart = " (--restart loads the list from its start)";
    const struct {
        const char* name;
        JournalChoice::Resume resume;
        bool restart;
        std::optional<std::string> before; // the journal an earlier run left
        bool createFails;
        bool appendFails;
        std::string refusal;
        std::string note;
        bool resumed;
        std::optional<std::string> after; // the journal once the load is prepared
    } cases[] = {
        {"a new journal", JournalChoice::RESUME_NEVER, false, std::nullopt, false, false, "", "",
         false, NewJournal()},
        {"a plain run over a stopped load is refused", JournalChoice::RESUME_NEVER, false,
         StoppedJournal(), false, false,
         "/d/scripts.txt has the journal of a load that stopped part-way: --resume continues it, "
         "--restart loads the list from its start",
         "", false, StoppedJournal()},
        {"--restart replaces a stopped load's journal", JournalChoice::RESUME_NEVER, true,
         StoppedJournal(), false, false, "", "", false, NewJournal()},
        {"a plain run over a completed load is refused", JournalChoice::RESUME_NEVER, false,
         NewJournal() + JournalEndLine("completed"), false, false,
         "/d/scripts.txt was loaded completely into database db on srv at " +
             LocalMinute(kJournalTime) +
             "; loading it again would add its rows a second time (--restart loads it anyway)",
         "", false, NewJournal() + JournalEndLine("completed")},
        {"--restart replaces a completed load's journal", JournalChoice::RESUME_NEVER, true,
         NewJournal() + JournalEndLine("completed"), false, false, "", "", false, NewJournal()},
        {"the journal of a load into the same server by another name", JournalChoice::RESUME_NEVER,
         false, NewJournal("SRV") + JournalEndLine("completed"), false, false,
         "/d/scripts.txt was loaded completely into database db on srv at " +
             LocalMinute(kJournalTime) +
             "; loading it again would add its rows a second time (--restart loads it anyway)",
         "", false, NewJournal("SRV") + JournalEndLine("completed")},
        {"the journal of a load into another database is replaced", JournalChoice::RESUME_NEVER,
         false, StoppedJournal("srv", "old"), false, false, "", "", false, NewJournal()},
        {"a matching journal is gone on with", JournalChoice::RESUME_ALWAYS, false,
         StoppedJournal(), false, false, "", "", true, StoppedJournal()},
        {"another server", JournalChoice::RESUME_ALWAYS, false, StoppedJournal("other"), false,
         false,
         std::string("cannot resume: the journal is of a load into database db on server other, "
                     "not db on srv") +
             restart,
         "", false, StoppedJournal("other")},
        {"another database", JournalChoice::RESUME_ALWAYS, false, StoppedJournal("srv", "old"),
         false, false,
         std::string("cannot resume: the journal is of a load into database old on server srv, "
                     "not db on srv") +
             restart,
         "", false, StoppedJournal("srv", "old")},
        {"a script changed since", JournalChoice::RESUME_ALWAYS, false,
         StoppedJournal("srv", "db", 11), false, false,
         std::string("cannot resume: a.sql changed since the run stopped in it (its size or "
                     "time)") +
             restart,
         "", false, StoppedJournal("srv", "db", 11)},
        {"no journal to resume", JournalChoice::RESUME_ALWAYS, false, std::nullopt, false, false,
         std::string("cannot resume: no journal of an earlier run: /d/scripts.txt.journal") +
             restart,
         "", false, std::nullopt},
        {"restart after a refusal", JournalChoice::RESUME_ALWAYS, true,
         StoppedJournal("srv", "db", 11), false, false, "",
         "a.sql changed since the run stopped in it (its size or time); loading the list from "
         "its start",
         false, NewJournal()},
        {"a journal that can't be made is done without", JournalChoice::RESUME_NEVER, false,
         std::nullopt, true, false, "",
         "cannot write the journal /d/scripts.txt.journal: Read-only file system; the run goes "
         "on without a journal",
         false, std::nullopt},
        {"a journal that can't be reopened", JournalChoice::RESUME_ALWAYS, false, StoppedJournal(),
         false, true, "cannot write the journal /d/scripts.txt.journal: Permission denied", "",
         false, StoppedJournal()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_files.clear();
        if (c.before) {
            m_store.m_files[kJournal] = *c.before;
        }
        m_store.m_bCreateFails = c.createFails;
        m_store.m_bAppendFails = c.appendFails;
        m_plan.m_journal.m_resume = c.resume;
        m_plan.m_journal.m_bRestart = c.restart;

        odbcrun::PreparedLoad load = Prepare();
        EXPECT_EQ(load.m_strRefusal, c.refusal);
        EXPECT_EQ(load.m_strErrorLogProblem, u"") << "a journal's refusal is not the log's";
        EXPECT_EQ(load.m_notes,
                  c.note.empty() ? std::vector<std::string>{} : std::vector<std::string>{c.note});
        EXPECT_EQ(load.m_bResumed, c.resumed);
        EXPECT_EQ(JournalText(), c.after);
        const bool journalled = c.refusal.empty() && c.after;
        EXPECT_EQ(load.Journal() != nullptr, journalled);
        ASSERT_EQ(load.Resume() != nullptr, c.resumed);
        if (c.resumed) {
            EXPECT_EQ(load.Resume()->m_nEntry, 0);
            EXPECT_EQ(load.Resume()->m_nBatches, 2u);
            EXPECT_EQ(load.Resume()->m_nOffset, 50u);
        }
        if (journalled) {
            load.Journal()->BatchCommitted(0, 3, 70);
            EXPECT_TRUE(JournalText()->ends_with(JournalBatchLine(0, 3, 70, 0, 0, "")));
        }
    }
}

// A FIFO, device or socket where the journal goes, and a journal another run holds, are
// refused before anything is sent or the journal judged.
TEST_F(LoadPreparationTest, AJournalThatIsNoRegularFileOrIsHeldIsRefused) {
    const std::string fifo = "/d/scripts.txt.journal is a FIFO (named pipe), not a regular file";
    const std::string held = "/d/scripts.txt.journal is held by another run (process 7)";
    for (const auto& [notRegular, heldBy] :
         {std::pair{fifo, std::string()}, std::pair{std::string(), held}}) {
        m_store.m_strNotRegular = notRegular;
        m_store.m_strHeld = heldBy;
        m_store.m_files[kJournal] = StoppedJournal();
        odbcrun::PreparedLoad load = Prepare();
        EXPECT_EQ(load.m_strRefusal, notRegular + heldBy);
        EXPECT_EQ(load.Journal(), nullptr);
        EXPECT_TRUE(m_target.m_connection.m_calls.empty());
        EXPECT_EQ(JournalText(), StoppedJournal());
    }
}

// No journal is kept, and the server not asked, when the plan wants none, for a dry run,
// and for a list made in memory, which has no folder for one.
TEST_F(LoadPreparationTest, NoJournalWhenThereIsNoPlaceOrWishForOne) {
    const struct {
        const char* name;
        JournalChoice::Kind kind;
        bool dryRun;
        const char16_t* listFile;
    } cases[] = {
        {"no journal chosen", JournalChoice::JOURNAL_NONE, false, u"/d/scripts.txt"},
        {"a dry run", JournalChoice::JOURNAL_TABLE, true, u"/d/scripts.txt"},
        {"a list made in memory", JournalChoice::JOURNAL_FILE, false, u""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_plan.m_journal.m_kind = c.kind;
        m_plan.m_journal.m_strTable = u"load_journal";
        m_plan.m_journal.m_resume = JournalChoice::RESUME_ALWAYS;
        m_plan.m_options.m_bDryRun = c.dryRun;
        m_plan.m_list.m_strListFile = c.listFile;
        const odbcrun::PreparedLoad load = odbcrun::PrepareLoad(m_plan, nullptr, m_store);
        EXPECT_FALSE(load.Refused()) << load.m_strRefusal;
        EXPECT_TRUE(load.m_notes.empty());
        EXPECT_EQ(load.Resume(), nullptr);
        EXPECT_TRUE(m_store.m_files.empty());
    }
}

// An error log that can't take records refuses the load before any journal is touched;
// one that can (or none at all) lets it start.
TEST_F(LoadPreparationTest, AnErrorLogThatCantBeWrittenRefusesTheLoad) {
    const std::filesystem::path folder = std::filesystem::temp_directory_path();
    m_plan.m_strErrorLog = FromNativeBytes(folder.string());
    const std::string prefix = "the error log " + folder.string() + " can't be written: ";
    odbcrun::PreparedLoad load = Prepare();
    EXPECT_EQ(load.m_strRefusal.rfind(prefix, 0), 0u) << load.m_strRefusal;
    EXPECT_GT(load.m_strRefusal.size(), prefix.size());
    EXPECT_EQ(odbcrun::ErrorLogRefusal(m_plan), load.m_strRefusal);
    // The reason alone, for a view that words the refusal its own way.
    EXPECT_NE(load.m_strErrorLogProblem, u"");
    EXPECT_EQ(load.m_strRefusal, prefix + ToUtf8(load.m_strErrorLogProblem));
    EXPECT_EQ(load.Journal(), nullptr);
    EXPECT_EQ(m_target.m_nAsked, 0);
    EXPECT_FALSE(JournalText());

    m_plan.m_strErrorLog = u"";
    EXPECT_EQ(odbcrun::ErrorLogRefusal(m_plan), "");
    m_plan.m_strErrorLog = FromNativeBytes((folder / "odbcrun-prepare-test.log").string());
    EXPECT_EQ(odbcrun::ErrorLogRefusal(m_plan), "");
    load = Prepare();
    EXPECT_FALSE(load.Refused());
    EXPECT_EQ(load.m_strErrorLogProblem, u"");
}

// The wizard asks whether to continue a stopped load: the entry it goes on with (after a
// finished entry, the next), the batches done, the journal's time; No starts afresh, and
// a journal that can't be resumed is not asked about.
TEST_F(LoadPreparationTest, AStoppedLoadIsPutToTheUser) {
    m_plan.m_journal.m_resume = JournalChoice::RESUME_ASK;
    const std::string afterFirst = StoppedJournal() + JournalBatchLine(0, 3, 90, 10, 100, "a.sql") +
                                   JournalEntryLine(0, "a.sql");
    const struct {
        const char* name;
        std::string before;
        bool answer;
        int asked;
        std::u16string entry;
        uint64_t batches;
        bool resumed;
    } cases[] = {
        {"yes, within a script", StoppedJournal(), true, 1, u"a.sql", 2, true},
        {"yes, after a finished script", afterFirst, true, 1, u"b.sql", 0, true},
        {"no", StoppedJournal(), false, 1, u"a.sql", 2, false},
        {"not resumable", StoppedJournal("srv", "old"), true, 0, u"", 0, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_files[kJournal] = c.before;
        int asked = 0;
        odbcrun::StoppedLoad seen;
        const odbcrun::PreparedLoad load = Prepare([&](const odbcrun::StoppedLoad& stopped) {
            ++asked;
            seen = stopped;
            return c.answer;
        });
        EXPECT_FALSE(load.Refused()) << load.m_strRefusal;
        EXPECT_TRUE(load.m_notes.empty());
        EXPECT_EQ(asked, c.asked);
        EXPECT_EQ(seen.m_strEntry, c.entry);
        EXPECT_EQ(seen.m_nBatches, c.batches);
        EXPECT_EQ(seen.m_nJournalTime, c.asked ? kJournalTime : 0);
        EXPECT_EQ(load.m_bResumed, c.resumed);
        EXPECT_EQ(JournalText(), c.resumed ? c.before : NewJournal());
    }
}

// The journal table is made when missing; each batch's record names the run the journal
// file names. The table failing refuses the load; so does a journal file that can't be
// made when the table was named, while the default table does without and the run goes
// on with no journal at all.
TEST_F(LoadPreparationTest, TheJournalTableIsMadeAndRecordsEachBatchOfTheRun) {
    m_plan.m_journal.m_kind = JournalChoice::JOURNAL_TABLE;
    const std::string probe = ToUtf8(JournalTableProbe(kDefaultJournalTable));
    const std::string create = ToUtf8(JournalTableCreate(kDefaultJournalTable));
    const struct {
        const char* name;
        std::vector<std::string> failing;
        bool createFails;
        bool named;
        std::string refusal;
        std::vector<std::string> calls;
        bool journalled;
    } cases[] = {
        {"the table is there", {}, false, false, "", {"exec " + probe}, true},
        {"the table is made", {probe}, false, false, "", {"exec " + probe, "exec " + create}, true},
        {"the table can't be made",
         {probe, create},
         false,
         false,
         "cannot create the journal table odbcrun_journal: refused: create,42S02,208",
         {"exec " + probe, "exec " + create},
         false},
        {"the file can't be made for a named table",
         {},
         true,
         true,
         "cannot write the journal /d/scripts.txt.journal: Read-only file system",
         {"exec " + probe},
         false},
        {"the file can't be made for the default table",
         {},
         true,
         false,
         "",
         {"exec " + probe},
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_files.clear();
        m_target.m_connection.m_calls.clear();
        m_target.m_connection.m_failing.clear();
        for (const std::string& failing : c.failing) {
            m_target.m_connection.m_failing.push_back(FromUtf8(failing));
        }
        m_store.m_bCreateFails = c.createFails;
        m_plan.m_journal.m_bTableNamed = c.named;
        odbcrun::PreparedLoad load = Prepare();
        EXPECT_EQ(load.m_strRefusal, c.refusal);
        EXPECT_EQ(m_target.m_connection.m_calls, c.calls);
        ASSERT_EQ(load.Journal() != nullptr, c.journalled);
        if (load.Journal()) {
            EXPECT_EQ(load.Journal()->BatchRecord(1, 4, 300),
                      JournalTableInsert(kDefaultJournalTable, JournalRun(), 1, 4, 300));
        }
    }
}

// A restarted load is a new run: its id is not the stopped run's, whose records in the
// table then never count for it.
TEST_F(LoadPreparationTest, ARestartedLoadIsANewRun) {
    m_store.m_files[kJournal] = StoppedJournal();
    m_plan.m_journal.m_bRestart = true;
    odbcrun::PreparedLoad load = Prepare();
    ASSERT_NE(load.Journal(), nullptr) << load.m_strRefusal;
    EXPECT_NE(JournalRun(), "r1");
    EXPECT_EQ(load.m_strRun, JournalRun());
    EXPECT_TRUE(IsRunId(load.m_strRun)) << load.m_strRun;
}

// A run that completes forgets its records, and the table goes once no run has any left;
// a stopped run keeps them for --resume, and so does every run told to keep the table.
TEST_F(LoadPreparationTest, ACompletedRunForgetsItsRecords) {
    const struct {
        const char* name;
        RunEnd end;
        bool keep;
        const char16_t* left; // rows left in the table after the run's went
        bool forgetFails;
        std::vector<std::string> calls; // after preparing
        std::vector<std::string> notes;
    } cases[] = {
        {"completed, the table empty",
         RUN_END_COMPLETED,
         false,
         u"0",
         false,
         {"forget", "exec drop table odbcrun_journal"},
         {}},
        {"completed, another run's records left",
         RUN_END_COMPLETED,
         false,
         u"3",
         false,
         {"forget"},
         {}},
        {"completed, the table kept", RUN_END_COMPLETED, true, u"0", false, {}, {}},
        {"stopped", RUN_END_STOPPED_BY_USER, false, u"0", false, {}, {}},
        {"connection lost", RUN_END_CONNECTION_LOST, false, u"0", false, {}, {}},
        {"the records can't be forgotten",
         RUN_END_COMPLETED,
         false,
         u"0",
         true,
         {"forget"},
         {"the journal table odbcrun_journal keeps the run's records: refused: delete,42S02,208"}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_files.clear();
        m_target.m_connection.m_failing.clear();
        m_plan.m_journal.m_bKeepTable = c.keep;
        odbcrun::PreparedLoad load = Prepare();
        ASSERT_NE(load.Journal(), nullptr) << load.m_strRefusal;
        const std::u16string forget = JournalTableForget(kDefaultJournalTable, load.m_strRun);
        if (c.forgetFails) {
            m_target.m_connection.m_failing.push_back(forget);
        }
        m_target.m_answers[JournalTableCount(kDefaultJournalTable)] = {c.left};
        m_target.m_connection.m_calls.clear();
        RunTotals totals;
        totals.m_end = c.end;
        EXPECT_EQ(odbcrun::FinishLoad(load, totals), c.notes);
        std::vector<std::string> calls;
        for (const std::string& call : m_target.m_connection.m_calls) {
            calls.push_back(call == "exec " + ToUtf8(forget) ? "forget" : call);
        }
        EXPECT_EQ(calls, c.calls);
    }
}

// A batch whose commit was never answered: without the table, resuming is refused unless
// told to send it again or to take it as committed (the wizard asks); with the table, the
// table alone tells whether it was committed.
TEST_F(LoadPreparationTest, ABatchInDoubtIsResolvedOrRefused) {
    const std::string doubtful = StoppedJournal() + JournalDoubtLine(0, 3, 75, 10, 100, "a.sql") +
                                 JournalEndLine("connection-lost");
    const struct {
        const char* name;
        JournalChoice::Kind kind;
        JournalChoice::Resume resume;
        JournalChoice::InDoubt inDoubt;
        bool tableHasIt;
        std::optional<bool> answer; // the wizard's answer to "send it again?"
        std::string refusal;
        uint64_t batches; // resumed after
    } cases[] = {
        {"refused", JournalChoice::JOURNAL_FILE, JournalChoice::RESUME_ALWAYS,
         JournalChoice::IN_DOUBT_REFUSE, false, std::nullopt,
         "cannot resume: batch 3 of a.sql was being committed when the connection was lost; "
         "whether it was committed is unknown (--in-doubt resend sends it again, --in-doubt "
         "skip takes it as committed)",
         0},
        {"sent again", JournalChoice::JOURNAL_FILE, JournalChoice::RESUME_ALWAYS,
         JournalChoice::IN_DOUBT_RESEND, false, std::nullopt, "", 2},
        {"taken as committed", JournalChoice::JOURNAL_FILE, JournalChoice::RESUME_ALWAYS,
         JournalChoice::IN_DOUBT_SKIP, false, std::nullopt, "", 3},
        {"the wizard sends it again", JournalChoice::JOURNAL_FILE, JournalChoice::RESUME_ASK,
         JournalChoice::IN_DOUBT_REFUSE, false, true, "", 2},
        {"the wizard takes it as committed", JournalChoice::JOURNAL_FILE, JournalChoice::RESUME_ASK,
         JournalChoice::IN_DOUBT_REFUSE, false, false, "", 3},
        {"the table has it", JournalChoice::JOURNAL_TABLE, JournalChoice::RESUME_ALWAYS,
         JournalChoice::IN_DOUBT_REFUSE, true, std::nullopt, "", 3},
        {"the table has it not", JournalChoice::JOURNAL_TABLE, JournalChoice::RESUME_ALWAYS,
         JournalChoice::IN_DOUBT_REFUSE, false, std::nullopt, "", 2},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_files[kJournal] = doubtful;
        m_plan.m_journal.m_kind = c.kind;
        m_plan.m_journal.m_resume = c.resume;
        m_plan.m_journal.m_inDoubt = c.inDoubt;
        m_target.m_answers.clear();
        m_target.m_answers[JournalTableLastEntry(kDefaultJournalTable, "r1")] = {u"0"};
        m_target.m_answers[JournalTableLastBatch(kDefaultJournalTable, "r1", 0)] = {
            c.tableHasIt ? u"3" : u"2"};
        m_target.m_answers[JournalTableOffset(kDefaultJournalTable, "r1", 0, 3)] = {u"75"};
        m_target.m_answers[JournalTableOffset(kDefaultJournalTable, "r1", 0, 2)] = {u"50"};
        std::vector<std::u16string> asked;
        const odbcrun::PreparedLoad load = Prepare(
            [](const odbcrun::StoppedLoad&) { return true; },
            [&](const odbcrun::DoubtfulBatch& doubt) {
                asked.push_back(doubt.m_strEntry + u" " + FromUtf8(std::to_string(doubt.m_nBatch)));
                return *c.answer;
            });
        EXPECT_EQ(load.m_strRefusal, c.refusal);
        EXPECT_EQ(asked, c.answer ? std::vector<std::u16string>{u"a.sql 3"}
                                  : std::vector<std::u16string>{});
        if (c.refusal.empty()) {
            ASSERT_NE(load.Resume(), nullptr);
            EXPECT_EQ(load.Resume()->m_nBatches, c.batches);
            EXPECT_EQ(load.Resume()->m_nOffset, c.batches == 3 ? 75u : 50u);
        }
    }
}

// A batch committed just before a kill may be in the table but not yet in the file: the
// resumed run starts after the table's last batch.
TEST_F(LoadPreparationTest, AResumeGoesOnAfterTheTablesLastBatch) {
    m_plan.m_journal.m_kind = JournalChoice::JOURNAL_TABLE;
    m_plan.m_journal.m_strTable = u"load_journal";
    m_plan.m_journal.m_resume = JournalChoice::RESUME_ALWAYS;
    m_store.m_files[kJournal] = StoppedJournal();
    // The stopped run is "r1"; records of any other run are never asked for.
    m_target.m_answers[JournalTableLastEntry(u"load_journal", "r1")] = {u"0"};
    m_target.m_answers[JournalTableLastBatch(u"load_journal", "r1", 0)] = {u"3"};
    m_target.m_answers[JournalTableOffset(u"load_journal", "r1", 0, 3)] = {u"75"};

    const odbcrun::PreparedLoad load = Prepare();
    ASSERT_NE(load.Resume(), nullptr) << load.m_strRefusal;
    EXPECT_EQ(load.Resume()->m_nEntry, 0);
    EXPECT_EQ(load.Resume()->m_nBatches, 3u);
    EXPECT_EQ(load.Resume()->m_nOffset, 75u);
    EXPECT_EQ(load.m_strRun, "r1");
    // Resumed, the table keeps the rows of the batches already loaded.
    EXPECT_EQ(m_target.m_connection.m_calls,
              std::vector<std::string>{"exec " + ToUtf8(JournalTableProbe(u"load_journal"))});
}

// The end of a load is journalled with how the run ended; a journal that could not take
// it, and a resumed script that no longer splits as journalled, are told.
TEST_F(LoadPreparationTest, TheEndIsJournalledAndItsTroublesTold) {
    const std::string endFailed = "the journal /d/scripts.txt.journal could not be written to "
                                  "its end; --resume may repeat batches";
    const std::string mismatch =
        "the script no longer splits into the batches its journal counted; nothing of it was "
        "sent again (--restart loads the list from its start)";
    const struct {
        const char* name;
        RunEnd end;
        bool endFails;
        bool mismatch;
        std::string word;
        std::vector<std::string> notes;
    } cases[] = {
        {"completed", RUN_END_COMPLETED, false, false, "completed", {}},
        {"stopped by the user", RUN_END_STOPPED_BY_USER, false, false, "stopped", {}},
        {"the journal can't take its end",
         RUN_END_COMPLETED,
         true,
         false,
         "completed",
         {endFailed}},
        {"a resumed script splits otherwise",
         RUN_END_STOPPED_BY_USER,
         false,
         true,
         "stopped",
         {mismatch}},
        {"both", RUN_END_CONNECTION_LOST, true, true, "connection-lost", {endFailed, mismatch}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        m_store.m_files.clear();
        m_store.m_bEndFails = c.endFails;
        odbcrun::PreparedLoad load = Prepare();
        ASSERT_NE(load.Journal(), nullptr) << load.m_strRefusal;
        RunTotals totals;
        totals.m_end = c.end;
        totals.m_bResumeMismatch = c.mismatch;
        EXPECT_EQ(odbcrun::FinishLoad(load, totals), c.notes);
        EXPECT_EQ(JournalText(), NewJournal() + JournalEndLine(c.word));
        EXPECT_EQ(load.Journal(), nullptr);
    }

    // A load that kept no journal tells only of the script.
    m_store.m_bCreateFails = true;
    odbcrun::PreparedLoad unjournalled = Prepare();
    RunTotals totals;
    totals.m_bResumeMismatch = true;
    EXPECT_EQ(odbcrun::FinishLoad(unjournalled, totals), std::vector<std::string>{mismatch});
}
