/*
 * Carries SQL*Plus output and progress onto the diagnostics page. Rows from any thread join a
 * queue under a mutex. A single-shot timer, or a full queue, hands them to the user-interface
 * thread, which trims leading blanks, appends them in one batch and trims the head of the list.
 * Every progress or scroll call first empties the queue on that thread, so rows and progress keep
 * their order.
 */
#include "plusrun/ui/DiagnosticsView.h"

#include "plusrun/core/ScriptRun.h"
#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/Resource.h"
#include "wizard/TemplateDialog.h"
#include "wizard/UiThreadCall.h"

#include <QProgressBar>
#include <QScrollBar>
#include <QTreeWidget>
#include <algorithm>

namespace plusrun {

// Single-shot, so one start moves one batch; rows added meanwhile only join the queue until the
// next start.
DiagnosticsView::DiagnosticsView(wizard::TemplateDialog& page) : m_page(page) {
    m_moveTimer.setSingleShot(true);
    m_moveTimer.setInterval(kRowDelayMs);
    QObject::connect(&m_moveTimer, &QTimer::timeout, [this] { MoveQueuedRows(); });
}

// Converted outside the lock, so the user-interface thread waits only for the push itself.
void DiagnosticsView::AddRow(std::string_view text) {
    QString row = FromAnsi(text);
    bool bSchedule = false;
    bool bFull = false;
    {
        std::lock_guard lock(m_mutex);
        m_queuedRows.push_back(std::move(row));
        // Only the row that finds no move pending starts the timer: 5000 rows arriving within 40
        // ms cause one start and one move.
        bSchedule = !m_bMovePending;
        m_bMovePending = true;
        bFull = m_queuedRows.size() >= kMaxQueuedRows;
    }
    // A QTimer must be started from the thread it lives in, hence the post to the page's thread
    // rather than a direct start.
    if (bFull)
        FlushRows();
    else if (bSchedule)
        wizard::PostToThreadOf(&m_page, [this] { m_moveTimer.start(); });
}

void DiagnosticsView::FlushRows() {
    wizard::CallOnUiThread([this] { MoveQueuedRows(); });
}

void DiagnosticsView::MoveQueuedRows() {
    std::vector<QString> rows;
    {
        std::lock_guard lock(m_mutex);
        // Swapping under the lock gives the worker an empty queue to fill while this batch is laid
        // out; a timer firing after a flush finds nothing and returns below.
        rows.swap(m_queuedRows);
        m_bMovePending = false;
    }
    auto* list = m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    // SQL*Plus starts its output with a blank line: the list never starts with one (the
    // session log keeps it).
    if (list->topLevelItemCount() == 0) {
        // Blank rows are dropped across batches too: an all-blank batch leaves the list empty, so
        // the next batch is tested again.
        const auto firstText = std::find_if(
            rows.begin(), rows.end(), [](const QString& row) { return !row.trimmed().isEmpty(); });
        rows.erase(rows.begin(), firstText);
    }
    if (rows.empty())
        return;
    const QScrollBar* scroll = list->verticalScrollBar();
    // Read before adding, since the new rows raise the maximum and would make a list that was at
    // its end look scrolled up.
    const bool bFollow = scroll->value() == scroll->maximum();
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const QString& row : rows)
        items.append(new QTreeWidgetItem(QStringList(row)));
    // One call for the whole batch, so the list lays itself out once.
    list->addTopLevelItems(items);
    DropOldestRows();
    if (bFollow)
        list->scrollToBottom();
}

void DiagnosticsView::DropOldestRows() {
    auto* list = m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    const int nNote = m_bNoteShown ? 1 : 0;
    // The note row isn't counted, so trimming starts at 100001 rows besides it.
    if (list->topLevelItemCount() - nNote <= kMaxRows)
        return;
    // The list takes out rows one at a time at a cost that grows with its size, so it drops
    // many at once, rarely: all rows are taken out, and the newest kKeptRows put back.
    QList<QTreeWidgetItem*> items = list->invisibleRootItem()->takeChildren();
    QTreeWidgetItem* note = m_bNoteShown ? items.takeFirst() : new QTreeWidgetItem;
    // With 100001 rows and no note yet, excess is 25001: 75000 rows stay, and a new note row goes
    // on top of them.
    const qsizetype excess = items.size() - kKeptRows;
    for (qsizetype i = 0; i < excess; ++i)
        delete items[i];
    items.remove(0, excess);
    // A running total, so a second trim adds to the count of the first.
    m_nDropped += excess;
    note->setText(0, DroppedRowsNote(m_nDropped));
    items.prepend(note);
    m_bNoteShown = true;
    list->addTopLevelItems(items);
}

QString DroppedRowsNote(long long nDropped) {
    return QStringLiteral("(%1 earlier lines are not shown here; plusrun.log holds them all)")
        .arg(nDropped);
}

// With nMaximum 12 the bar reads 1 of 12 and the text becomes ProgressText(1, 12); with 0 the bar
// is empty and the text is left as it was.
void DiagnosticsView::SetProgressRange(int nMaximum) {
    wizard::CallOnUiThread([this, nMaximum] {
        MoveQueuedRows();
        auto* bar = m_page.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        bar->setRange(0, nMaximum);
        // The run's first script ran as the connection test: bar and count start with it.
        const int nDone = nMaximum > 0 ? 1 : 0;
        bar->setValue(nDone);
        if (nDone > 0)
            m_page.SetDlgItemText(IDC_STATIC_PROGRESS,
                                  QString::fromStdString(ProgressText(nDone, nMaximum)));
    });
}

void DiagnosticsView::ShowProgress(bool bShown) {
    wizard::CallOnUiThread([this, bShown] {
        MoveQueuedRows();
        m_page.ShowDlgItem(IDC_PROGRESS, bShown);
    });
}

void DiagnosticsView::StepProgress() {
    wizard::CallOnUiThread([this] {
        MoveQueuedRows();
        auto* bar = m_page.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        // QProgressBar ignores a value beyond its maximum, so extra steps leave a full bar full.
        bar->setValue(bar->value() + 1);
    });
}

void DiagnosticsView::SetProgressText(const std::string& strText) {
    // Capturing strText by reference holds only because the call waits for the lambda to finish.
    wizard::CallOnUiThread([this, &strText] {
        MoveQueuedRows();
        m_page.SetDlgItemText(IDC_STATIC_PROGRESS, QString::fromStdString(strText));
    });
}

void DiagnosticsView::ScrollToEnd() {
    wizard::CallOnUiThread([this] {
        MoveQueuedRows();
        // Not while the user reads further up.
        auto* list = m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
        if (list->verticalScrollBar()->value() == list->verticalScrollBar()->maximum())
            list->scrollToBottom();
    });
}

void DiagnosticsView::DeleteAllRows() {
    wizard::CallOnUiThread([this] {
        {
            std::lock_guard lock(m_mutex);
            // The queue is emptied as well, so rows queued before the clear can't land after it;
            // the empty list makes leading blanks dropped again.
            m_queuedRows.clear();
        }
        m_nDropped = 0;
        m_bNoteShown = false;
        m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->clear();
    });
}

} // namespace plusrun
