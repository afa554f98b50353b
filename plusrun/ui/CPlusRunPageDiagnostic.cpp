#include "plusrun/ui/CPlusRunPageDiagnostic.h"

#include "plusrun/ui/CplusrunApp.h"
#include "plusrun/ui/CplusrunDlg.h"
#include "plusrun/ui/DiagnosticsView.h"
#include "plusrun/ui/ReadableRows.h"
#include "plusrun/ui/Resource.h"
#include "wizard/ListView.h"

#include <QTreeWidget>

namespace plusrun {

CPlusRunPageDiagnostic::CPlusRunPageDiagnostic(unsigned templateId, CplusrunDlg& host)
    : wizard::WizardPage(templateId, &host), m_host(host) {}

bool CPlusRunPageDiagnostic::OnInitDialog() {
    // As wide as the page less 25 pixels, so it fits beside the list's scroll bar.
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    wizard::InsertListColumn(list, 0, QStringLiteral("Message"), Qt::AlignLeft, width() - 25);
    MakeRowsReadable(list);
    return true;
}

void CPlusRunPageDiagnostic::OnEnter() {
    // A wizard closed before the page was entered runs nothing more.
    if (!m_host.isVisible())
        return;
    m_host.EnableDlgItem(wizard::IDC_WIZ_FINISH, false);
    // Cleared here, before the worker starts, and never by it: a Cancel that comes before
    // the worker reaches its first script still stops the run.
    m_host.App().m_bStopRun = false;
    plusrun::LoadSession& session = m_host.Session();
    m_host.RunBusy([&session] { session.RunRest(); });

    DiagnosticsView& view = m_host.View();
    for (const std::string& line : session.EndRun())
        view.AddRow(line);
    view.FlushRows();
    view.ScrollToEnd();
    m_host.ShowRunEnded();
    repaint();
    m_host.EndIfAsked();
}

} // namespace plusrun
