#pragma once

#include "plusrun/core/RunView.h"

#include <QString>
#include <QTimer>
#include <mutex>
#include <vector>

class TemplateDialog;

// The diagnostics page as the view of SQL*Plus runs: rows go to its list 1001, progress to
// its bar 1005 and its text 1010. Callable from the run's worker as from the
// user-interface thread.
//
// A script can print millions of lines ("1 row created." per insert), so rows travel in
// batches: a row waits in a queue and the user-interface thread moves all waiting rows
// into the list kRowDelayMs after the first of them, or at once when kMaxQueuedRows wait
// (the worker then waits for it, so the queue stays small). One blocking call per row, and
// the list's layout of all its rows after each, would make a long output crawl. Every
// other call is a blocking call onto the user-interface thread that first moves the rows
// waiting, so nothing overtakes anything and the worker waits while it is carried out.
class DiagnosticsView : public RunView {
public:
    // Made on the user-interface thread.
    explicit DiagnosticsView(TemplateDialog& page);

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

    static constexpr int kRowDelayMs = 40;
    static constexpr std::size_t kMaxQueuedRows = 20000;

private:
    // On the user-interface thread.
    void MoveQueuedRows();

    TemplateDialog& m_page;
    // Moves the rows waiting; the user-interface thread's.
    QTimer m_moveTimer;
    std::mutex m_mutex;
    // Guarded by m_mutex.
    std::vector<QString> m_queuedRows;
    bool m_bMovePending = false;
};
