#include "plusrun/ui/DiagnosticsView.h"

#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/Resource.h"
#include "wizard/TemplateDialog.h"
#include "wizard/UiThreadCall.h"

#include <QProgressBar>
#include <QTreeWidget>

DiagnosticsView::DiagnosticsView(TemplateDialog& page) : m_page(page) {
    m_moveTimer.setSingleShot(true);
    m_moveTimer.setInterval(kRowDelayMs);
    QObject::connect(&m_moveTimer, &QTimer::timeout, [this] { MoveQueuedRows(); });
}

void DiagnosticsView::AddRow(std::string_view text) {
    QString row = FromAnsi(text);
    bool bSchedule = false;
    bool bFull = false;
    {
        std::lock_guard lock(m_mutex);
        m_queuedRows.push_back(std::move(row));
        bSchedule = !m_bMovePending;
        m_bMovePending = true;
        bFull = m_queuedRows.size() >= kMaxQueuedRows;
    }
    if (bFull)
        FlushRows();
    else if (bSchedule)
        PostToThreadOf(&m_page, [this] { m_moveTimer.start(); });
}

void DiagnosticsView::FlushRows() {
    CallOnUiThread([this] { MoveQueuedRows(); });
}

void DiagnosticsView::MoveQueuedRows() {
    std::vector<QString> rows;
    {
        std::lock_guard lock(m_mutex);
        rows.swap(m_queuedRows);
        m_bMovePending = false;
    }
    if (rows.empty())
        return;
    QList<QTreeWidgetItem*> items;
    items.reserve(static_cast<qsizetype>(rows.size()));
    for (const QString& row : rows)
        items.append(new QTreeWidgetItem(QStringList(row)));
    m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->addTopLevelItems(items);
}

void DiagnosticsView::SetProgressRange(int nMaximum) {
    CallOnUiThread([this, nMaximum] {
        MoveQueuedRows();
        auto* bar = m_page.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        bar->setRange(0, nMaximum);
        bar->setValue(0);
    });
}

void DiagnosticsView::ShowProgress(bool bShown) {
    CallOnUiThread([this, bShown] {
        MoveQueuedRows();
        m_page.ShowDlgItem(IDC_PROGRESS, bShown);
    });
}

void DiagnosticsView::StepProgress() {
    CallOnUiThread([this] {
        MoveQueuedRows();
        auto* bar = m_page.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        bar->setValue(bar->value() + 1);
    });
}

void DiagnosticsView::SetProgressText(const std::string& strText) {
    CallOnUiThread([this, &strText] {
        MoveQueuedRows();
        m_page.SetDlgItemText(IDC_STATIC_PROGRESS, QString::fromStdString(strText));
    });
}

void DiagnosticsView::ScrollToEnd() {
    CallOnUiThread([this] {
        MoveQueuedRows();
        m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->scrollToBottom();
    });
}

void DiagnosticsView::DeleteAllRows() {
    CallOnUiThread([this] {
        {
            std::lock_guard lock(m_mutex);
            m_queuedRows.clear();
        }
        m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->clear();
    });
}
