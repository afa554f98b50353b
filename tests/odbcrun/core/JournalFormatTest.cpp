#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/core/journal/ResumeCheck.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

using namespace odbcrun;

namespace {

JournalHeader Header() {
    return {"5f0c2a9e41d87b36", "/data/rec/scripts.txt", "sqlhost", "recovery"};
}

std::string Journal(const std::string& records) {
    return JournalHeaderText(Header()) + records;
}

JournalState Parsed(const std::string& text) {
    JournalState state;
    std::string error;
    EXPECT_TRUE(ParseJournal(text, state, error)) << error;
    return state;
}

} // namespace

// What a writer produces reads back: the last record decides where the run got to.
TEST(JournalFormatTest, RecordsReadBackToTheLastPosition) {
    const JournalState state = Parsed(
        Journal(JournalBatchLine(0, 1, 40, 90, 17, "a.sql") + JournalEntryLine(0, "a.sql") +
                JournalBatchLine(1, 1, 29, 611, -5, "dir/b c.sql") +
                JournalBatchLine(1, 2, 58, 611, -5, "dir/b c.sql") + JournalEndLine("stopped")));
    EXPECT_EQ(state.m_header.m_strRun, "5f0c2a9e41d87b36");
    EXPECT_EQ(state.m_header.m_strList, "/data/rec/scripts.txt");
    EXPECT_EQ(state.m_header.m_strServer, "sqlhost");
    EXPECT_EQ(state.m_header.m_strDatabase, "recovery");
    EXPECT_TRUE(state.m_bHasBatch);
    EXPECT_FALSE(state.m_bFinished);
    EXPECT_EQ(state.m_strEnd, "stopped");
    EXPECT_EQ(state.m_position.m_nEntry, 1);
    EXPECT_EQ(state.m_position.m_nBatches, 2u);
    EXPECT_EQ(state.m_position.m_nOffset, 58u);
    EXPECT_EQ(state.m_position.m_nScriptSize, 611u);
    EXPECT_EQ(state.m_position.m_nScriptTime, -5);
    EXPECT_EQ(state.m_position.m_strEntry, "dir/b c.sql");
}

// A resumed run appends to the journal: a stop, then more batches, then the end that
// marks it finished.
TEST(JournalFormatTest, AResumedRunAppendsAndFinishes) {
    const std::string stopped =
        Journal(JournalBatchLine(0, 3, 90, 90, 1, "a.sql") + JournalEndLine("connection-lost"));
    EXPECT_FALSE(Parsed(stopped).m_bFinished);
    const JournalState finished =
        Parsed(stopped + JournalBatchLine(0, 4, 120, 90, 1, "a.sql") +
               JournalEntryLine(0, "a.sql") + JournalEndLine("completed"));
    EXPECT_TRUE(finished.m_bFinished);
    EXPECT_FALSE(finished.m_bHasBatch);
    EXPECT_EQ(finished.m_position.m_nEntry, 1);
    EXPECT_EQ(finished.m_position.m_nBatches, 0u);
}

// A batch whose commit was never answered is in doubt until a later record shows the run
// went on; where the run got to stays at the last batch known committed.
TEST(JournalFormatTest, ADoubtfulCommitIsKeptApart) {
    const std::string stopped =
        Journal(JournalBatchLine(1, 2, 58, 611, 9, "b.sql") +
                JournalDoubtLine(1, 3, 80, 611, 9, "b.sql") + JournalEndLine("connection-lost"));
    const JournalState doubt = Parsed(stopped);
    EXPECT_TRUE(doubt.m_bInDoubt);
    EXPECT_EQ(doubt.m_position.m_nBatches, 2u);
    EXPECT_EQ(doubt.m_doubt.m_nBatches, 3u);
    EXPECT_EQ(doubt.m_doubt.m_nOffset, 80u);
    EXPECT_EQ(doubt.m_doubt.m_strEntry, "b.sql");
    EXPECT_FALSE(Parsed(stopped + JournalBatchLine(1, 3, 80, 611, 9, "b.sql")).m_bInDoubt);
    EXPECT_FALSE(Parsed(stopped + JournalEntryLine(1, "b.sql")).m_bInDoubt);
}

// A kill can cut the last line short: it is not a record. Any other damage is an error,
// never a guess.
TEST(JournalFormatTest, ATornLastLineIsIgnoredOtherDamageIsRefused) {
    const std::string whole = Journal(JournalBatchLine(2, 7, 700, 900, 3, "c.sql"));
    const JournalState torn = Parsed(whole + "batch 2 8 80");
    EXPECT_EQ(torn.m_position.m_nBatches, 7u);
    EXPECT_EQ(torn.m_position.m_nOffset, 700u);
    EXPECT_EQ(Parsed(whole + "end compl").m_strEnd, "");

    const struct {
        const char* name;
        std::string text;
    } bad[] = {
        {"empty", ""},
        {"another file", "hello\nrun r\nlist a\nserver b\ndatabase c\n"},
        {"an older journal", "odbcrun journal 1\nlist a\nserver b\ndatabase c\n"},
        {"header cut", "odbcrun journal 2\nrun r\nlist a\n"},
        {"header out of order", "odbcrun journal 2\nrun r\nserver b\nlist a\ndatabase c\n"},
        {"no run id", "odbcrun journal 2\nrun \nlist a\nserver b\ndatabase c\n"},
        {"a run id that could end a quoted text",
         "odbcrun journal 2\nrun a'b\nlist a\nserver b\ndatabase c\n"},
        {"unknown record", whole + "bach 2 8 800 900 3 c.sql\n"},
        {"not a number", whole + "batch 2 x 800 900 3 c.sql\n"},
        {"batch 0", whole + "batch 2 0 800 900 3 c.sql\n"},
        {"negative entry", whole + "entry -1 c.sql\n"},
        {"no entry after it", whole + "entry 2147483647 c.sql\n"},
        {"fields missing", whole + "batch 2 8\n"},
        {"content hash short", whole + "content 3 10 5 00ab\nentry 3 d.sql\n"},
        {"content hash not hex", whole + "content 3 10 5 00000000000000zz\nentry 3 d.sql\n"},
        {"content without size", whole + "content 3 0123456789abcdef\nentry 3 d.sql\n"},
        {"content of no entry", whole + "content -1 10 5 0123456789abcdef\n"},
    };
    for (const auto& c : bad) {
        JournalState state;
        std::string error;
        EXPECT_FALSE(ParseJournal(c.text, state, error)) << c.name;
        EXPECT_FALSE(error.empty()) << c.name;
    }
}

// Resuming goes on only into the same list, server and database, from an unchanged script.
TEST(ResumeCheckTest, RefusesAnotherTargetAChangedScriptOrAFinishedRun) {
    JournalState state =
        Parsed(Journal(JournalEntryLine(0, "a.sql") +
                       JournalBatchLine(1, 4, 400, 1000, 77, "b.sql") + JournalEndLine("stopped")));
    ResumeTarget same;
    same.m_header = Header();
    same.m_entries = {"a.sql", "b.sql", "c.sql"};
    same.m_bStampFound = true;
    same.m_nScriptSize = 1000;
    same.m_nScriptTime = 77;

    ResumePoint point;
    std::string message;
    ASSERT_TRUE(CheckResume(state, same, point, message)) << message;
    EXPECT_EQ(point.m_nEntry, 1);
    EXPECT_EQ(point.m_nBatches, 4u);
    EXPECT_EQ(point.m_nOffset, 400u);

    const struct {
        const char* name;
        void (*change)(ResumeTarget&);
        const char* says;
    } cases[] = {
        {"other server", [](ResumeTarget& t) { t.m_header.m_strServer = "other"; }, "server"},
        {"other database", [](ResumeTarget& t) { t.m_header.m_strDatabase = "x"; }, "database"},
        {"other list", [](ResumeTarget& t) { t.m_header.m_strList = "/x.txt"; }, "list"},
        {"grown", [](ResumeTarget& t) { t.m_nScriptSize = 1001; }, "changed"},
        {"touched", [](ResumeTarget& t) { t.m_nScriptTime = 78; }, "changed"},
        {"gone", [](ResumeTarget& t) { t.m_bStampFound = false; }, "gone"},
        {"list edited", [](ResumeTarget& t) { t.m_entries[1] = "b2.sql"; }, "no longer names"},
        {"list cut", [](ResumeTarget& t) { t.m_entries.resize(1); }, "no longer names"},
    };
    for (const auto& c : cases) {
        ResumeTarget target = same;
        c.change(target);
        EXPECT_FALSE(CheckResume(state, target, point, message)) << c.name;
        EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
    }

    state.m_bFinished = true;
    EXPECT_FALSE(CheckResume(state, same, point, message));
    EXPECT_NE(message.find("completed"), std::string::npos) << message;
}

// Entries before where the run stopped that did not load (not found, not a regular file,
// invalid, failed), and loaded entries whose place in the list another name has taken, run
// again; an entry missed and then loaded by a resumed run does not.
TEST(ResumeCheckTest, EntriesThatDidNotLoadRunAgain) {
    const JournalState state = Parsed(
        Journal(JournalEntryLine(0, "a.sql") + JournalMissedLine(1, "not-found", "b.sql") +
                JournalEntryLine(2, "c.sql") + JournalMissedLine(3, "not-regular", "d.sql") +
                JournalMissedLine(4, "failed", "e.sql") + JournalEntryLine(4, "e.sql") +
                JournalMissedLine(5, "invalid", "f") + JournalBatchLine(6, 2, 20, 9, 9, "g.sql")));
    ResumeTarget target;
    target.m_header = Header();
    target.m_entries = {"a.sql", "b.sql", "c2.sql", "d.sql", "e.sql", "f", "g.sql"};
    target.m_bStampFound = true;
    target.m_nScriptSize = 9;
    target.m_nScriptTime = 9;
    ResumePoint point;
    std::string message;
    ASSERT_TRUE(CheckResume(state, target, point, message)) << message;
    EXPECT_EQ(point.m_nEntry, 6);
    EXPECT_EQ(point.m_nBatches, 2u);
    EXPECT_EQ(point.m_rerun, (std::vector<int>{1, 2, 3, 5}));
}

// After a finished entry the run resumes at the next one, from its start; the entry it
// finished must still be where it was in the list.
TEST(ResumeCheckTest, AfterAFinishedEntryTheNextStartsFromItsStart) {
    const JournalState state =
        Parsed(Journal(JournalEntryLine(0, "a.sql") + JournalEntryLine(1, "b.bcp")));
    ResumeTarget target;
    target.m_header = Header();
    target.m_entries = {"a.sql", "b.bcp", "c.sql"};
    ResumePoint point;
    std::string message;
    ASSERT_TRUE(CheckResume(state, target, point, message)) << message;
    EXPECT_EQ(point.m_nEntry, 2);
    EXPECT_EQ(point.m_nBatches, 0u);

    target.m_entries = {"a.sql", "c.sql"};
    EXPECT_FALSE(CheckResume(state, target, point, message));
}

// A script's entry record carries what it held; a data file's, and an older journal's, carry
// nothing. The content belongs to the entry record right after it, and a miss forgets it.
TEST(JournalFormatTest, EntryRecordsCarryTheirContent) {
    const EntryContent a{120, 1765000000123456789, 0xfedcba9876543210ULL};
    const EntryContent c{0, -3, 0};
    const JournalState state = Parsed(Journal(
        JournalEntryLine(0, "a b.sql", &a) + JournalEntryLine(1, "b.bcp") +
        JournalEntryLine(2, "c.sql", &c) + JournalEntryLine(3, "d.sql", &a) +
        JournalMissedLine(3, "failed", "d.sql") + "content 4 9 9 0000000000000009\n" +
        JournalEntryLine(5, "f.sql") + JournalEntryLine(6, "g.sql", &a) + "entry 4 e.sql\n"));
    EXPECT_EQ(
        state.m_loaded,
        (std::map<int, std::string>{
            {0, "a b.sql"}, {1, "b.bcp"}, {2, "c.sql"}, {4, "e.sql"}, {5, "f.sql"}, {6, "g.sql"}}));
    EXPECT_EQ(state.m_content, (std::map<int, EntryContent>{{0, a}, {2, c}, {6, a}}));
    EXPECT_EQ(state.m_position.m_nEntry, 5);
}

// A loaded script is skipped while its bytes are those loaded, whatever its time says; an
// edited, grown or unreadable one refuses the resume, naming it. A record without content
// (a data file, an older journal) counts by name alone.
TEST(ResumeCheckTest, ALoadedScriptCountsWhileItsBytesAreThoseLoaded) {
    const EntryContent was{500, 1000, 0x1111222233334444ULL};
    const JournalState state =
        Parsed(Journal(JournalEntryLine(0, "a.sql", &was) + JournalEntryLine(1, "b.bcp") +
                       JournalEntryLine(2, "c.sql")));
    ResumeTarget same;
    same.m_header = Header();
    same.m_entries = {"a.sql", "b.bcp", "c.sql", "d.sql"};
    same.m_content[0] = was;

    const struct {
        const char* name;
        void (*change)(ResumeTarget&);
        const char* says; // empty: resumes after c.sql, nothing to run again
    } cases[] = {
        {"unchanged", [](ResumeTarget&) {}, ""},
        {"touched", [](ResumeTarget& t) { t.m_content[0].m_nTime = 2000; }, ""},
        {"edited in place", [](ResumeTarget& t) { t.m_content[0].m_nHash ^= 1; },
         "a.sql changed since it was loaded: restore it"},
        {"edited and touched back", [](ResumeTarget& t) { t.m_content[0].m_nHash = 7; },
         "a.sql changed"},
        {"grown", [](ResumeTarget& t) { t.m_content[0].m_nSize = 501; }, "a.sql changed"},
        {"unreadable", [](ResumeTarget& t) { t.m_content.clear(); },
         "a.sql can't be read since it was loaded: restore it"},
        {"another name in its place",
         [](ResumeTarget& t) {
             t.m_entries[0] = "a2.sql";
             t.m_content.clear();
         },
         ""},
    };
    for (const auto& c : cases) {
        ResumeTarget target = same;
        c.change(target);
        ResumePoint point;
        std::string message;
        const bool resumes = CheckResume(state, target, point, message);
        if (*c.says == 0) {
            ASSERT_TRUE(resumes) << c.name << ": " << message;
            EXPECT_EQ(point.m_nEntry, 3) << c.name;
            const bool renamed = target.m_entries[0] != "a.sql";
            EXPECT_EQ(point.m_rerun, renamed ? std::vector<int>{0} : std::vector<int>{}) << c.name;
        } else {
            EXPECT_FALSE(resumes) << c.name;
            EXPECT_NE(message.find(c.says), std::string::npos) << c.name << ": " << message;
        }
    }
}

// Run ids are names a statement takes as they are, and runs seeded apart get ids apart.
TEST(JournalFormatTest, NewRunIdsAreAcceptedAndDiffer) {
    std::set<std::string> ids;
    for (uint64_t seed : {0ULL, 1ULL, 2ULL, 1765000000123456789ULL, ~0ULL}) {
        const std::string id = NewRunId(seed);
        EXPECT_EQ(id.size(), 16u) << id;
        EXPECT_TRUE(IsRunId(id)) << id;
        ids.insert(id);
    }
    EXPECT_EQ(ids.size(), 5u);
    EXPECT_FALSE(IsRunId(std::string(33, 'a')));
    EXPECT_FALSE(IsRunId("A1"));
}
