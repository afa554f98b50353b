#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/journal/JournalFormat.h"

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace odbcrun {

// What is known now of the run to resume: the target, the list's entries (as bytes), and
// the size and time of the script the journal stopped in (stampFound false when it is gone).
struct ResumeTarget {
    JournalHeader m_header;
    std::vector<std::string> m_entries;
    bool m_bStampFound = false;
    uint64_t m_nScriptSize = 0;
    int64_t m_nScriptTime = 0;
    // What the scripts of loaded entries whose record tells their content hold now; an
    // entry missing here could not be read.
    std::map<int, EntryContent> m_content;
    // The size and time now of the scripts of m_openAhead's entries that can be read.
    std::map<int, std::pair<uint64_t, int64_t>> m_aheadStamps;
};

// What an earlier run's journal allows: nothing to resume (no journal), a journal that
// must not be resumed, one whose last batch may or may not be committed, or one to go on
// with.
enum JournalFound { JOURNAL_NONE, JOURNAL_REFUSED, JOURNAL_IN_DOUBT, JOURNAL_RESUMABLE };

// Whether two server names name one server: letter case aside, and every name of this
// machine's loopback (localhost, 127.0.0.1, ::1, "(local)", ".") the same.
bool SameServer(std::string_view a, std::string_view b);

// Where a run may resume from the journal's state, with the entries before it to try again
// (those that did not load, and those another name replaced in the list); false, with the
// reason in message, when resuming would load into another place or from other scripts than
// the journal counted (a loaded script whose bytes changed since: only touched, it still
// counts), or the journalled run completed.
bool CheckResume(const JournalState& state, const ResumeTarget& target, ResumePoint& point,
                 std::string& message);

} // namespace odbcrun
