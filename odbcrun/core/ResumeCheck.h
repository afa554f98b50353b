#pragma once

#include "odbcrun/core/BatchJournal.h"
#include "odbcrun/core/JournalFormat.h"

#include <cstdint>
#include <string>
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
};

// What an earlier run's journal allows: nothing to resume (no journal), a journal that
// must not be resumed, or one to go on with.
enum JournalFound { JOURNAL_NONE, JOURNAL_REFUSED, JOURNAL_RESUMABLE };

// Where a run may resume from the journal's state; false, with the reason in message,
// when resuming would load into another place or from other scripts than the journal
// counted, or the journalled run completed.
bool CheckResume(const JournalState& state, const ResumeTarget& target, ResumePoint& point,
                 std::string& message);

} // namespace odbcrun
