/*
 * Tests resuming from a journal whose batch and entry records from several entries interleave.
 * Each test parses the records after a fixed header, calls SettleInterleaved on the parsed state,
 * then asks CheckResume for a point against a target with the same header. The point gives the
 * entry the run goes on in and its committed batches, plus the entries beyond it that loaded whole
 * or had begun. The parameterized cases run over a five-entry list whose scripts all keep size and
 * time 9. A separate test shows an entry begun beside the stop being refused once its size or time
 * differ or it has no stamp.
 */
#include "odbcrun/core/journal/JournalFormat.h"
#include "odbcrun/core/journal/ResumeCheck.h"

#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

// The target gets this same header, so a resume is never refused over run, list, server or
// database.
JournalHeader Header() {
    return {"5f0c2a9e41d87b36", "/data/rec/scripts.txt", "sqlhost", "recovery"};
}

// What a resume of the journal's records would do over the list a.sql ... e.sql, every
// script unchanged (size and time 9).
struct Case {
    const char* what;
    std::string records;
    int entry;                                            // where the run goes on
    uint64_t batches;                                     // of it, committed already
    std::set<int> loaded;                                 // entries after it that loaded whole
    // The pair holds the batch number and offset of that entry's last batch record. For example,
    // batch line (2, 2, 30) gives {2, {2, 30}}.
    std::map<int, std::pair<uint64_t, uint64_t>> started; // and those that began
};

class JournalInterleavedTest : public testing::TestWithParam<Case> {};

TEST_P(JournalInterleavedTest, ResumesEachEntryWhereItsOwnRecordsSay) {
    const Case& c = GetParam();
    JournalState state;
    std::string error;
    ASSERT_TRUE(ParseJournal(JournalHeaderText(Header()) + c.records, state, error)) << error;
    // Interleaved records are settled on the parsed state before CheckResume reads it.
    SettleInterleaved(state);
    ResumeTarget target;
    target.m_header = Header();
    target.m_entries = {"a.sql", "b.sql", "c.sql", "d.sql", "e.sql"};
    target.m_bStampFound = true;
    target.m_nScriptSize = 9;
    target.m_nScriptTime = 9;
    // Each entry gets the same size 9 and time 9 its records carry, so no entry begun beside the
    // stop counts as changed.
    for (int i = 0; i < 5; ++i) {
        target.m_aheadStamps[i] = {9, 9};
    }
    ResumePoint point;
    std::string message;
    ASSERT_TRUE(CheckResume(state, target, point, message)) << c.what << ": " << message;
    EXPECT_EQ(point.m_nEntry, c.entry) << c.what;
    EXPECT_EQ(point.m_nBatches, c.batches) << c.what;
    EXPECT_EQ(point.m_loadedAhead, c.loaded) << c.what;
    EXPECT_EQ(point.m_startedAhead, c.started) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, JournalInterleavedTest,
    testing::Values(
        Case{"one entry after another stays as it was read",
             JournalEntryLine(0, "a.sql") + JournalBatchLine(1, 2, 20, 9, 9, "b.sql"),
             1,
             2,
             {},
             {}},
        Case{"two entries part-way",
             JournalEntryLine(0, "a.sql") + JournalBatchLine(1, 1, 10, 9, 9, "b.sql") +
                 JournalBatchLine(2, 1, 15, 9, 9, "c.sql") +
                 JournalBatchLine(1, 2, 20, 9, 9, "b.sql") +
                 JournalBatchLine(2, 2, 30, 9, 9, "c.sql"),
             1,
             2,
             {},
             {{2, {2, 30}}}},
        Case{"a later entry complete, an earlier one part-way",
             JournalEntryLine(0, "a.sql") + JournalBatchLine(1, 1, 10, 9, 9, "b.sql") +
                 JournalEntryLine(2, "c.sql") + JournalBatchLine(3, 4, 40, 9, 9, "d.sql"),
             1,
             1,
             {2},
             {{3, {4, 40}}}},
        Case{"an entry that had not committed a batch yet starts from its start",
             JournalEntryLine(0, "a.sql") + JournalEntryLine(2, "c.sql") +
                 JournalBatchLine(3, 1, 10, 9, 9, "d.sql"),
             1,
             0,
             {2},
             {{3, {1, 10}}}},
        Case{"entries that ended out of order",
             JournalEntryLine(1, "b.sql") + JournalEntryLine(0, "a.sql") +
                 JournalEntryLine(2, "c.sql"),
             3,
             0,
             {},
             {}},
        Case{"a missed entry beside them runs again in its turn",
             JournalEntryLine(0, "a.sql") + JournalMissedLine(1, "not-found", "b.sql") +
                 JournalEntryLine(3, "d.sql") + JournalBatchLine(2, 3, 30, 9, 9, "c.sql"),
             2,
             3,
             {3},
             {}}));

// A script that began beside the one the run stopped in must be as it was.
TEST(JournalInterleavedTest, AChangedScriptBesideTheStopIsRefused) {
    JournalState state;
    std::string error;
    ASSERT_TRUE(ParseJournal(JournalHeaderText(Header()) +
                                 JournalBatchLine(0, 1, 10, 9, 9, "a.sql") +
                                 JournalBatchLine(1, 1, 10, 9, 9, "b.sql"),
                             state, error));
    // Entries 0 and 1 each committed one batch. The run goes on in a.sql, which leaves b.sql as a
    // script begun beside the stop.
    SettleInterleaved(state);
    ResumeTarget target;
    target.m_header = Header();
    target.m_entries = {"a.sql", "b.sql"};
    target.m_bStampFound = true;
    target.m_nScriptSize = 9;
    target.m_nScriptTime = 9;
    // Size 10 against the recorded 9 makes b.sql changed. Clearing the stamps afterwards makes it
    // gone instead.
    target.m_aheadStamps[1] = {10, 9};
    ResumePoint point;
    std::string message;
    EXPECT_FALSE(CheckResume(state, target, point, message));
    EXPECT_EQ(message, "b.sql changed since the run stopped in it (its size or time)");
    target.m_aheadStamps.clear();
    EXPECT_FALSE(CheckResume(state, target, point, message));
    EXPECT_EQ(message, "b.sql is gone since the run stopped in it");
}

} // namespace
