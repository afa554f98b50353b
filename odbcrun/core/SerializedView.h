#pragma once

#include "odbcrun/core/BatchJournal.h"
#include "odbcrun/core/RunView.h"

#include <mutex>

namespace odbcrun {

// A view that entries loading at the same time share: one call at a time, in the order
// they come. A question holds it while it is open, so the other connections wait at their
// next call, or before their next batch (WaitWhileAsking), until it is answered.
class SerializedView : public RunView {
public:
    explicit SerializedView(RunView& view) : m_view(view) {}

    // Returns once no question is open.
    void WaitWhileAsking() { const std::lock_guard<std::recursive_mutex> lock(m_lock); }

    void RunStarted() override {
        Locked([&] { m_view.RunStarted(); });
    }
    void RunFinished() override {
        Locked([&] { m_view.RunFinished(); });
    }
    void DeleteAllRows() override {
        Locked([&] { m_view.DeleteAllRows(); });
    }
    void InsertRow(int row, const std::u16string& message) override {
        Locked([&] { m_view.InsertRow(row, message); });
    }
    void SetRow(int row, const std::u16string& message, const std::u16string& done,
                const std::u16string& errors) override {
        Locked([&] { m_view.SetRow(row, message, done, errors); });
    }
    void EntryRunsHere(int row) override {
        Locked([&] { m_view.EntryRunsHere(row); });
    }
    void SetFileProgress(int percent) override {
        Locked([&] { m_view.SetFileProgress(percent); });
    }
    void SetTotalProgress(int percent) override {
        Locked([&] { m_view.SetTotalProgress(percent); });
    }
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override {
        const std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_view.MessageBox(text, caption, icon, buttons);
    }
    StatementErrorAnswer AskStatementError(std::u16string& statement,
                                           const std::u16string& errorMessage) override {
        const std::lock_guard<std::recursive_mutex> lock(m_lock);
        return m_view.AskStatementError(statement, errorMessage);
    }

private:
    template <typename F> void Locked(F f) {
        const std::lock_guard<std::recursive_mutex> lock(m_lock);
        f();
    }

    RunView& m_view;
    std::recursive_mutex m_lock;
};

// A journal that entries loading at the same time share: each record is written whole, one
// at a time.
class SerializedJournal : public BatchJournal {
public:
    explicit SerializedJournal(BatchJournal& journal) : m_journal(journal) {}

    void EntryStarted(int entry, const std::u16string& entryText,
                      const std::u16string& path) override {
        const std::lock_guard<std::mutex> lock(m_lock);
        m_journal.EntryStarted(entry, entryText, path);
    }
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
    std::string WriteFailure() const override {
        const std::lock_guard<std::mutex> lock(m_lock);
        return m_journal.WriteFailure();
    }

private:
    BatchJournal& m_journal;
    mutable std::mutex m_lock;
};

} // namespace odbcrun
