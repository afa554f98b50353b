/*
 * Decides whether a journalled run may go on against the list and target as they are now, and
 * turns the journal's position into the point the run resumes from. The checks go in order: list
 * file, then server and database, then finished state, then the entry at the position. The first
 * check that fails sets message and returns false, leaving point untouched.
 */
#include "odbcrun/core/ResumeCheck.h"

namespace odbcrun {

bool CheckResume(const JournalState& state, const ResumeTarget& target, ResumePoint& point,
                 std::string& message) {
    const JournalHeader& was = state.m_header;
    const JournalHeader& now = target.m_header;
    if (was.m_strList != now.m_strList) {
        message = "the journal is of another list file, " + was.m_strList;
        return false;
    }
    if (was.m_strServer != now.m_strServer || was.m_strDatabase != now.m_strDatabase) {
        message = "the journal is of a load into database " + was.m_strDatabase + " on server " +
                  was.m_strServer + ", not " + now.m_strDatabase + " on " + now.m_strServer;
        return false;
    }
    if (state.m_bFinished) {
        message = "the journalled run completed; there is nothing to resume";
        return false;
    }
    const JournalPosition& p = state.m_position;
    // With a batch, the run stopped inside entry m_nEntry. That entry must still be named at the
    // same index and keep the size and time journalled for it.
    if (state.m_bHasBatch) {
        const size_t entry = static_cast<size_t>(p.m_nEntry);
        if (entry >= target.m_entries.size() || target.m_entries[entry] != p.m_strEntry) {
            message = "the list no longer names " + p.m_strEntry + " where the run stopped";
            return false;
        }
        if (!target.m_bStampFound) {
            message = p.m_strEntry + " is gone since the run stopped in it";
            return false;
        }
        if (target.m_nScriptSize != p.m_nScriptSize || target.m_nScriptTime != p.m_nScriptTime) {
            message = p.m_strEntry + " changed since the run stopped in it (its size or time)";
            return false;
        }
    } else if (p.m_nEntry > 0) {
        const size_t last = static_cast<size_t>(p.m_nEntry - 1);
        if (last >= target.m_entries.size() || target.m_entries[last] != p.m_strEntry) {
            message = "the list no longer names " + p.m_strEntry + " where the run stopped";
            return false;
        }
    }
    point.m_nEntry = p.m_nEntry;
    // Without a batch, the run resumes at the start of the entry.
    point.m_nBatches = state.m_bHasBatch ? p.m_nBatches : 0;
    point.m_nOffset = state.m_bHasBatch ? p.m_nOffset : 0;
    return true;
}

} // namespace odbcrun
