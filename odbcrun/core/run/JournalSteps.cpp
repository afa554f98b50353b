#include "odbcrun/core/run/JournalSteps.h"

namespace odbcrun {

JournalSteps::JournalSteps(RunSteps& steps, BatchJournal* journal, int entry, uint64_t skip,
                           uint64_t skipOffset)
    : m_steps(steps), m_journal(journal), m_entry(entry), m_skip(skip), m_skipOffset(skipOffset) {}

void JournalSteps::Execute(std::u16string& statement, const std::u16string* scriptPath) {
    // After a mismatch nothing more of the script may be sent: where it would start again
    // is unknown.
    if (m_batch < m_skip || m_bMismatch || m_bJournalFailed || m_bDeferred) {
        return;
    }
    if (m_journal && !m_bStarted) {
        m_bStarted = true;
        m_steps.CarryRecord(m_journal->BatchRecord(m_entry, m_batch + 1, m_offset));
    }
    m_steps.Execute(statement, scriptPath);
}

void JournalSteps::Commit() {
    ++m_batch;
    if (m_batch <= m_skip) {
        if (m_batch == m_skip && m_offset != m_skipOffset) {
            m_bMismatch = true;
        }
        m_ended = m_offset;
        return;
    }
    if (m_bMismatch || m_bDeferred) {
        return;
    }
    m_bStarted = false;
    if (m_steps.Deferred()) {
        // Rolled back: the batch and all after it are sent again from here.
        m_bDeferred = true;
        m_nDeferredAfter = m_batch - 1;
        m_nDeferredOffset = m_ended;
        return;
    }
    m_ended = m_offset;
    m_steps.Commit();
    if (m_journal && m_steps.LastCommitted()) {
        m_journal->BatchCommitted(m_entry, m_batch, m_offset);
    } else if (m_journal && m_steps.LastCommitInDoubt()) {
        m_journal->BatchInDoubt(m_entry, m_batch, m_offset);
    }
    m_bJournalFailed = m_journal && !m_journal->WriteFailure().empty();
}

void JournalSteps::End() {
    if (m_batch < m_skip) {
        m_bMismatch = true;
    }
    m_steps.End();
}

} // namespace odbcrun
