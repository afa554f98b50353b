#include "plusrun/ui/CPlusRunPageDiagnostic.h"

#include "plusrun/ui/ReadableRows.h"
#include "plusrun/ui/Resource.h"
#include "wizard/ListView.h"

#include <QTreeWidget>

CPlusRunPageDiagnostic::CPlusRunPageDiagnostic(unsigned templateId, QWidget* host)
    : WizardPage(templateId, host) {}

bool CPlusRunPageDiagnostic::OnInitDialog() {
    // As wide as the page less 25 pixels, so it fits beside the list's scroll bar.
    auto* list = GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    InsertListColumn(list, 0, QStringLiteral("Message"), Qt::AlignLeft, width() - 25);
    MakeRowsReadable(list);
    return true;
}
