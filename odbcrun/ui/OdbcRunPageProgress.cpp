#include "odbcrun/ui/OdbcRunPageProgress.h"

#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/RunEndText.h"
#include "odbcrun/core/TextCodec.h"
#include "odbcrun/sys/CrashReport.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"
#include "odbcrun/ui/SqlErrorDlg.h"
#include "wizard/ListView.h"
#include "wizard/MessageService.h"
#include "wizard/UiThreadCall.h"

namespace {

constexpr ControlSpec kControls[] = {
    {IDC_STATIC, ControlKind::Label, "Diagnostics", 7, 7, 286, 8},
    {IDC_LIST_DIAGNOSTICS, ControlKind::ListView, "", 7, 18, 286, 164},
    // How the last run ended, and where its failures were logged.
    {IDC_STATIC_RUNEND, ControlKind::Label, "", 7, 185, 286, 20},
    {IDC_STATIC, ControlKind::Label, "Current file", 7, 210, 56, 8},
    {IDC_PROGRESS_FILE, ControlKind::ProgressBar, "", 66, 208, 227, 11},
    {IDC_STATIC, ControlKind::Label, "Whole database", 7, 228, 56, 8},
    {IDC_PROGRESS_TOTAL, ControlKind::ProgressBar, "", 66, 226, 227, 11},
};

constexpr DialogTemplate kTemplate{IDD_PAGE_PROGRESS, 300, 247, "Arial", 8, "", kControls};

MessageIcon ToMessageIcon(RunView::Icon icon) {
    switch (icon) {
    case RunView::ICON_INFORMATION:
        return MessageIcon::Information;
    case RunView::ICON_WARNING:
        return MessageIcon::Exclamation;
    case RunView::ICON_STOP:
        return MessageIcon::Stop;
    case RunView::ICON_NONE:
        break;
    }
    return MessageIcon::None;
}

MessageButtons ToMessageButtons(RunView::Buttons buttons) {
    switch (buttons) {
    case RunView::BUTTONS_OK_CANCEL:
        return MessageButtons::OkCancel;
    case RunView::BUTTONS_YES_NO:
        return MessageButtons::YesNo;
    case RunView::BUTTONS_OK:
        break;
    }
    return MessageButtons::Ok;
}

QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

} // namespace

COdbcRunPageProgress::COdbcRunPageProgress(wizard::CWizardHost* host, ServerConnection& connection,
                                           const odbcrun::LoadPlan& plan,
                                           odbcrun::PreparedLoad& load)
    : WizardPage(IDD_PAGE_PROGRESS, host), m_host(*host), m_connection(connection), m_plan(plan),
      m_load(load) {
    AddDialogTemplate(kTemplate);
}

bool COdbcRunPageProgress::OnInitDialog() {
    m_progressFile = GetDlgItemAs<QProgressBar>(IDC_PROGRESS_FILE);
    m_progressTotal = GetDlgItemAs<QProgressBar>(IDC_PROGRESS_TOTAL);
    m_listDiagnostics = GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    InsertListColumn(m_listDiagnostics, 0, QStringLiteral("Message"), Qt::AlignLeft, 180);
    InsertListColumn(m_listDiagnostics, 1, QStringLiteral("Done"), Qt::AlignRight, 60);
    InsertListColumn(m_listDiagnostics, 2, QStringLiteral("Errors"), Qt::AlignRight, 60);
    SetListGridLines(m_listDiagnostics);
    return true;
}

void COdbcRunPageProgress::OnEnter() {
    // A new run starts from nothing: no end of the last one, no bar left full by it.
    SetDlgItemText(IDC_STATIC_RUNEND, QString());
    m_progressFile->setValue(0);
    m_progressTotal->setValue(0);
    repaint();

    g_bIgnoreErrors = m_plan.m_options.m_bIgnoreErrors;
    RunTotals totals;
    m_host.RunBusy([this, &totals] {
        UseCrashStackOnThisThread();
        totals = ExecuteScripts(m_connection, *this, m_plan.m_list, g_nRunState, g_bIgnoreErrors,
                                m_plan.m_strErrorLog, m_load.Journal(), m_load.Resume());
    });
    std::vector<std::string> notes = std::move(m_load.m_notes);
    for (std::string& note : odbcrun::FinishLoad(m_load, totals))
        notes.push_back(std::move(note));
    // A load runs once; the next run is prepared afresh on the script list page.
    m_load = odbcrun::PreparedLoad();
    m_lastRun = totals;
    m_bHaveRun = true;
    ShowRunEnd(totals);
    ShowNotes(notes);
}

void COdbcRunPageProgress::ShowRunEnd(const RunTotals& totals) {
    QString text = ToQString(RunEndText(totals));
    const std::u16string logText =
        ErrorLogEndText(totals, DisplayName(AbsolutePath(m_plan.m_strErrorLog, CurrentFolder())));
    if (!logText.empty())
        text += QLatin1Char('\n') + ToQString(logText);
    SetDlgItemText(IDC_STATIC_RUNEND, text);
    if (totals.m_end == RUN_END_CONNECTION_LOST) {
        ShowMessage(this, ToQString(ConnectionLostText(totals)), QStringLiteral("Connection lost"),
                    MessageIcon::Stop);
    }
}

void COdbcRunPageProgress::ShowNotes(const std::vector<std::string>& notes) {
    for (const std::string& note : notes)
        InsertListItem(m_listDiagnostics, m_listDiagnostics->topLevelItemCount(),
                       QString::fromStdString(note));
}

void COdbcRunPageProgress::DeleteAllRows() {
    CallOnUiThread([this] { m_listDiagnostics->clear(); });
}

void COdbcRunPageProgress::InsertRow(int row, const std::u16string& message) {
    CallOnUiThread([&] { InsertListItem(m_listDiagnostics, row, ToQString(message)); });
}

void COdbcRunPageProgress::SetRow(int row, const std::u16string& message,
                                  const std::u16string& done, const std::u16string& errors) {
    CallOnUiThread([&] {
        SetListItemText(m_listDiagnostics, row, 0, ToQString(message));
        SetListItemText(m_listDiagnostics, row, 1, ToQString(done));
        SetListItemText(m_listDiagnostics, row, 2, ToQString(errors));
    });
}

void COdbcRunPageProgress::SetFileProgress(int percent) {
    CallOnUiThread([&] { m_progressFile->setValue(percent); });
}

void COdbcRunPageProgress::SetTotalProgress(int percent) {
    CallOnUiThread([&] { m_progressTotal->setValue(percent); });
}

RunView::Answer COdbcRunPageProgress::MessageBox(const std::u16string& text,
                                                 const std::u16string& caption, Icon icon,
                                                 Buttons buttons) {
    return static_cast<Answer>(ShowMessage(this, ToQString(text), ToQString(caption),
                                           ToMessageIcon(icon), ToMessageButtons(buttons)));
}

RunView::StatementErrorAnswer
COdbcRunPageProgress::AskStatementError(std::u16string& statement,
                                        const std::u16string& errorMessage) {
    StatementErrorAnswer answer;
    CallOnUiThread([&] {
        CSqlErrorDlg dialog(this, statement, errorMessage);
        answer.m_bRerun = dialog.DoModal() == IDOK;
        answer.m_bIgnoreErrors = dialog.LogOnly();
    });
    return answer;
}
