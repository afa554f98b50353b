#pragma once

#include "odbcrun/core/run/RunView.h"

#include <mutex>

namespace odbcrun {

// The one way into a run's view: one call at a time, in the order they come, from whichever
// connection's thread. A question holds it while it is open, so the other connections wait
// at their next call, or before their next batch (WaitWhileAsking), until it is answered.
class SerializedView : public RunView {
public:
    explicit SerializedView(RunView& view) : m_view(view) {}

    // Returns once no question is open.
    void WaitWhileAsking() { const std::lock_guard<std::mutex> lock(m_lock); }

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
    void BatchSent() override {
        Locked([&] { m_view.BatchSent(); });
    }
    void BatchFailed(int row, const std::u16string& statement,
                     const std::u16string& error) override {
        Locked([&] { m_view.BatchFailed(row, statement, error); });
    }
    void SetFileProgress(int percent) override {
        Locked([&] { m_view.SetFileProgress(percent); });
    }
    void SetTotalProgress(int percent) override {
        Locked([&] { m_view.SetTotalProgress(percent); });
    }
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override {
        return Locked([&] { return m_view.MessageBox(text, caption, icon, buttons); });
    }
    StatementErrorAnswer AskStatementError(std::u16string& statement,
                                           const std::u16string& errorMessage) override {
        return Locked([&] { return m_view.AskStatementError(statement, errorMessage); });
    }

private:
    template <typename F> auto Locked(F f) -> decltype(f()) {
        const std::lock_guard<std::mutex> lock(m_lock);
        return f();
    }

    RunView& m_view;
    // Held for the whole of each call into m_view.
    std::mutex m_lock;
};

} // namespace odbcrun
