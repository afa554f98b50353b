#pragma once

#include "plusrun/core/RunView.h"

#include <QString>
#include <QTimer>
#include <mutex>
#include <vector>

namespace wizard {
class TemplateDialog;
}

namespace plusrun {

// The diagnostics page as the view of SQL*Plus runs: rows go to its list 1001, progress to
// its bar 1005 and its text 1010. The bar stands at k/n of its width beside "Common
// progress (k/n)", the connection test's script counted from the start; the list never
// starts with a blank row. Callable from the run's worker as from the
// user-interface thread.
//
// A script can print millions of lines ("1 row created." per insert), so rows travel in
// batches: a row waits in a queue and the user-interface thread moves all waiting rows
// into the list kRowDelayMs after the first of them, or at once when kMaxQueuedRows wait
// (the worker then waits for it, so the queue stays small). One blocking call per row, and
// the list's layout of all its rows after each, would make a long output crawl. Every
// other call is a blocking call onto the user-interface thread that first moves the rows
// waiting, so nothing overtakes anything and the worker waits while it is carried out.
//
// The list holds at most kMaxRows rows: a row costs some hundred bytes, and a transcript of
// hundreds of megabytes would otherwise take gigabytes. Beyond that it drops its oldest rows,
// keeping the last kKeptRows; from then on its first row says how many it dropped, and the
// session log holds them all. The list follows new rows as
// long as it shows its last row, and stays where the user scrolled to otherwise.
class DiagnosticsView : public RunView {
public:
    // Made on the user-interface thread.
    explicit DiagnosticsView(wizard::TemplateDialog& page);

    void AddRow(std::string_view text) override;
    void SetProgressRange(int nMaximum) override;
    void ShowProgress(bool bShown) override;
    void StepProgress() override;
    void SetProgressText(const std::string& strText) override;
    void ScrollToEnd() override;

    // Deletes every row (before each connection test).
    void DeleteAllRows();
    // Moves the rows waiting into the list now.
    void FlushRows();

    // Rows dropped from the top so far.
    long long DroppedRows() const { return m_nDropped; }

    static constexpr int kRowDelayMs = 40;
    static constexpr std::size_t kMaxQueuedRows = 20000;
    static constexpr int kMaxRows = 100000;
    static constexpr int kKeptRows = 75000;

private:
    // On the user-interface thread.
    void MoveQueuedRows();
    // Beyond kMaxRows rows (besides the note), drops the oldest down to kKeptRows and writes
    // the note in the first row.
    void DropOldestRows();

    wizard::TemplateDialog& m_page;
    // Moves the rows waiting; the user-interface thread's.
    QTimer m_moveTimer;
    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::vector<QString> m_queuedRows;
    bool m_bMovePending = false;
    // The user-interface thread's.
    long long m_nDropped = 0;
    bool m_bNoteShown = false;
};

// The first row of a list that dropped nDropped rows.
QString DroppedRowsNote(long long nDropped);

} // namespace plusrun
