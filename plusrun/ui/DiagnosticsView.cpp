#include "plusrun/ui/DiagnosticsView.h"

#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/Resource.h"
#include "wizard/ListView.h"
#include "wizard/TemplateDialog.h"
#include "wizard/UiThreadCall.h"

#include <QProgressBar>
#include <QTreeWidget>

void DiagnosticsView::AddRow(std::string_view text) {
    CallOnUiThread([this, text] {
        auto* list = m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
        InsertListItem(list, list->topLevelItemCount(), FromAnsi(text));
    });
}

void DiagnosticsView::SetProgressRange(int nMaximum) {
    CallOnUiThread([this, nMaximum] {
        auto* bar = m_page.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        bar->setRange(0, nMaximum);
        bar->setValue(0);
    });
}

void DiagnosticsView::ShowProgress(bool bShown) {
    CallOnUiThread([this, bShown] { m_page.ShowDlgItem(IDC_PROGRESS, bShown); });
}

void DiagnosticsView::StepProgress() {
    CallOnUiThread([this] {
        auto* bar = m_page.GetDlgItemAs<QProgressBar>(IDC_PROGRESS);
        bar->setValue(bar->value() + 1);
    });
}

void DiagnosticsView::SetProgressText(const std::string& strText) {
    CallOnUiThread([this, &strText] {
        m_page.SetDlgItemText(IDC_STATIC_PROGRESS, QString::fromStdString(strText));
    });
}

void DiagnosticsView::ScrollToEnd() {
    CallOnUiThread(
        [this] { m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->scrollToBottom(); });
}

void DiagnosticsView::DeleteAllRows() {
    CallOnUiThread([this] { m_page.GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS)->clear(); });
}
