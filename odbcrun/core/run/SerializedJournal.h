/*
 * Forwards every BatchJournal call unchanged to a wrapped journal, holding one mutex for the whole
 * call. Calls from the calling thread and from workers therefore reach the wrapped journal
 * strictly one after another. Results such as a batch's record or the write failure are returned
 * as the wrapped journal gave them.
 */
#pragma once

#include "odbcrun/core/journal/BatchJournal.h"

#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>

namespace odbcrun {

// A journal that entries loading at the same time share: each record is written whole, one
// at a time.
class SerializedJournal : public BatchJournal {
public:
    // Holds only a reference, so the wrapped journal must outlive this one.
    explicit SerializedJournal(BatchJournal& journal) : m_journal(journal) {}

    void EntryStarted(int entry, const std::u16string& entryText,
                      const std::u16string& path) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_journal.EntryStarted(entry, entryText, path);
    }
    // The record is built under the lock, so its batch and offset match the journal's state at
    // that moment.
    std::u16string BatchRecord(int entry, uint64_t batch, uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_journal.BatchRecord(entry, batch, offset);
    }
    void BatchCommitted(int entry, uint64_t batch, uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_journal.BatchCommitted(entry, batch, offset);
    }
    void BatchInDoubt(int entry, uint64_t batch, uint64_t offset) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_journal.BatchInDoubt(entry, batch, offset);
    }
    void EntryFinished(int entry, const ScriptContent* content) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_journal.EntryFinished(entry, content);
    }
    void EntryMissed(int entry, const std::u16string& entryText, std::string_view word) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_journal.EntryMissed(entry, entryText, word);
    }
    // The mutex is mutable so that this const query can lock it too, keeping it from reading the
    // failure while another thread writes a record.
    std::string WriteFailure() const override {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_journal.WriteFailure();
    }

private:
    BatchJournal& m_journal;
    // Held for the whole of each call into m_journal, so records never interleave.
    mutable std::mutex m_lock;
};

} // namespace odbcrun
