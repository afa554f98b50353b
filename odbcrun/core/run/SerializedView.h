#pragma once

#include "odbcrun/core/journal/BatchJournal.h"
#include "odbcrun/core/run/RunView.h"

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

} // namespace odbcrun
