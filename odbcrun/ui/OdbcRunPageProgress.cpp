/*
 * Shows a load running and how it ended. Entering the page clears the last run's end, opens up to
 * the plan's number of connections and runs every script entry as the host's busy work. It then
 * lists the notes of preparation, connection and journal end, and says how the run ended. While
 * the run goes on, its threads call the RunView methods, and those that touch widgets hand their
 * work to the UI thread with CallOnUiThread. Each run uses up the prepared load, so a new one must
 * be prepared before the page is entered again.
 */
#include "odbcrun/ui/OdbcRunPageProgress.h"

#include "odbcrun/core/run/ConnectionStack.h"
#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/run/RunEndText.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/text/TextCodec.h"
#include "odbcrun/sys/CrashReport.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"
#include "odbcrun/ui/SqlErrorDlg.h"
#include "wizard/ListView.h"
#include "wizard/MessageService.h"
#include "wizard/UiThreadCall.h"

namespace odbcrun {

namespace {

constexpr wizard::ControlSpec kControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Diagnostics", 7, 7, 286, 8},
    {IDC_LIST_DIAGNOSTICS, wizard::ControlKind::ListView, "", 7, 18, 286, 164},
    // How the last run ended, and where its failures were logged.
    {IDC_STATIC_RUNEND, wizard::ControlKind::Label, "", 7, 185, 286, 20},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Current file", 7, 210, 62, 8},
    {IDC_PROGRESS_FILE, wizard::ControlKind::ProgressBar, "", 72, 208, 221, 11},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Whole database", 7, 228, 62, 8},
    {IDC_PROGRESS_TOTAL, wizard::ControlKind::ProgressBar, "", 72, 226, 221, 11},
};

constexpr wizard::DialogTemplate kTemplate{IDD_PAGE_PROGRESS, 300, 247, "Arial", 8, "", kControls};

// Maps the run's icon to the wizard's; ICON_NONE, and any value not listed, give no icon.
wizard::MessageIcon ToMessageIcon(RunView::Icon icon) {
    switch (icon) {
    case RunView::ICON_INFORMATION:
        return wizard::MessageIcon::Information;
    case RunView::ICON_WARNING:
        return wizard::MessageIcon::Exclamation;
    case RunView::ICON_STOP:
        return wizard::MessageIcon::Stop;
    case RunView::ICON_NONE:
        break;
    }
    return wizard::MessageIcon::None;
}

// BUTTONS_OK, and any value not listed, give a lone OK button.
wizard::MessageButtons ToMessageButtons(RunView::Buttons buttons) {
    switch (buttons) {
    case RunView::BUTTONS_OK_CANCEL:
        return wizard::MessageButtons::OkCancel;
    case RunView::BUTTONS_YES_NO:
        return wizard::MessageButtons::YesNo;
    case RunView::BUTTONS_OK:
        break;
    }
    return wizard::MessageButtons::Ok;
}

QString ToQString(const std::u16string& text) {
    return QString::fromStdU16String(text);
}

} // namespace

COdbcRunPageProgress::COdbcRunPageProgress(wizard::CWizardHost* host, ServerConnection& connection,
                                           const odbcrun::LoadPlan& plan,
                                           odbcrun::PreparedLoad& load)
    : wizard::WizardPage(IDD_PAGE_PROGRESS, host), m_host(*host), m_connection(connection),
      m_plan(plan), m_load(load) {
    wizard::AddDialogTemplate(kTemplate);
}

bool COdbcRunPageProgress::OnInitDialog() {
    m_progressFile = GetDlgItemAs<QProgressBar>(IDC_PROGRESS_FILE);
    m_progressTotal = GetDlgItemAs<QProgressBar>(IDC_PROGRESS_TOTAL);
    m_listDiagnostics = GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    wizard::InsertListColumn(m_listDiagnostics, 0, QStringLiteral("Message"), Qt::AlignLeft, 180);
    wizard::InsertListColumn(m_listDiagnostics, 1, QStringLiteral("Done"), Qt::AlignRight, 60);
    wizard::InsertListColumn(m_listDiagnostics, 2, QStringLiteral("Errors"), Qt::AlignRight, 60);
    wizard::SetListGridLines(m_listDiagnostics);
    return true;
}

void COdbcRunPageProgress::OnEnter() {
    // A new run starts from nothing: no end of the last one, no bar left full by it.
    SetDlgItemText(IDC_STATIC_RUNEND, QString());
    m_progressFile->setValue(0);
    m_progressTotal->setValue(0);
    // Painted now, so the cleared page shows before the busy work starts.
    repaint();

    // Copied into the global before the worker starts; the run is handed the global, not the
    // plan's option.
    g_bIgnoreErrors = m_plan.m_options.m_bIgnoreErrors;
    RunTotals totals;
    std::u16string notConnected;
    // The lambda fills totals and notConnected by reference; both are read only after RunBusy has
    // returned.
    m_host.RunBusy([this, &totals, &notConnected] {
        UseCrashStackOnThisThread();
        ConnectionLayers layers;
        layers.m_bMergeInserts = m_plan.m_options.m_bMergeInserts;
        ConnectionStack first(m_connection, layers, g_nRunState);
        // Data entries load on these too, each set up like the first.
        std::vector<std::unique_ptr<Connection>> more;
        // Declared after more, so these stacks, built over the connections in more, are destroyed
        // before those connections.
        std::vector<std::unique_ptr<ConnectionStack>> stacks;
        std::vector<Connection*> connections{&first.Top()};
        // Opens one more connection while the count, the first one included, is below the jobs
        // option. With m_nJobs 4 the loop adds three; with 1 or less it adds none. A failed open
        // stops the loop, leaving its error in notConnected and the run on fewer connections.
        while (static_cast<int>(more.size()) + 1 < m_plan.m_options.m_nJobs) {
            std::unique_ptr<Connection> another = m_connection.ConnectAnother(notConnected);
            if (!another)
                break;
            stacks.push_back(std::make_unique<ConnectionStack>(*another, layers, g_nRunState));
            connections.push_back(&stacks.back()->Top());
            more.push_back(std::move(another));
        }
        totals = ExecuteScripts(connections, *this, m_plan.m_list, g_nRunState, g_bIgnoreErrors,
                                m_plan.m_strErrorLog, m_load.Journal(), m_load.Resume());
    });
    // Moved out first, so the preparation's notes come before the connection note and FinishLoad's
    // notes.
    std::vector<std::string> notes = std::move(m_load.m_notes);
    if (!notConnected.empty())
        notes.push_back("Parallel connections: not all could be opened: " + ToUtf8(notConnected));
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
    // The run end text comes first, then a second line only when the error log end text is not
    // empty. The log path is made absolute against the current folder before its name is shown.
    QString text = ToQString(RunEndText(totals));
    const std::u16string logText =
        ErrorLogEndText(totals, DisplayName(AbsolutePath(m_plan.m_strErrorLog, CurrentFolder())));
    if (!logText.empty())
        text += QLatin1Char('\n') + ToQString(logText);
    SetDlgItemText(IDC_STATIC_RUNEND, text);
    // Only a lost connection also gets a stop message, on top of the page text.
    if (totals.m_end == RUN_END_CONNECTION_LOST) {
        wizard::ShowMessage(this, ToQString(ConnectionLostText(totals)),
                            QStringLiteral("Connection lost"), wizard::MessageIcon::Stop);
    }
}

void COdbcRunPageProgress::ShowNotes(const std::vector<std::string>& notes) {
    // Each note goes at the current end of the list, after the rows the run left.
    for (const std::string& note : notes)
        wizard::InsertListItem(m_listDiagnostics, m_listDiagnostics->topLevelItemCount(),
                               QString::fromStdString(note));
}

void COdbcRunPageProgress::DeleteAllRows() {
    // Clears every row, the notes of an earlier run with them.
    wizard::CallOnUiThread([this] { m_listDiagnostics->clear(); });
}

void COdbcRunPageProgress::InsertRow(int row, const std::u16string& message) {
    // The lambda captures the arguments by reference, so it has to run before this method returns.
    wizard::CallOnUiThread(
        [&] { wizard::InsertListItem(m_listDiagnostics, row, ToQString(message)); });
}

void COdbcRunPageProgress::SetRow(int row, const std::u16string& message,
                                  const std::u16string& done, const std::u16string& errors) {
    // All three columns of one row are set together in a single call on the UI thread.
    wizard::CallOnUiThread([&] {
        wizard::SetListItemText(m_listDiagnostics, row, 0, ToQString(message));
        wizard::SetListItemText(m_listDiagnostics, row, 1, ToQString(done));
        wizard::SetListItemText(m_listDiagnostics, row, 2, ToQString(errors));
    });
}

void COdbcRunPageProgress::SetFileProgress(int percent) {
    wizard::CallOnUiThread([&] { m_progressFile->setValue(percent); });
}

void COdbcRunPageProgress::SetTotalProgress(int percent) {
    wizard::CallOnUiThread([&] { m_progressTotal->setValue(percent); });
}

RunView::Answer COdbcRunPageProgress::MessageBox(const std::u16string& text,
                                                 const std::u16string& caption, Icon icon,
                                                 Buttons buttons) {
    // The wizard's result is cast straight to Answer, so both must number their answers alike.
    return static_cast<Answer>(wizard::ShowMessage(this, ToQString(text), ToQString(caption),
                                                   ToMessageIcon(icon), ToMessageButtons(buttons)));
}

RunView::StatementErrorAnswer
COdbcRunPageProgress::AskStatementError(std::u16string& statement,
                                        const std::u16string& errorMessage) {
    StatementErrorAnswer answer;
    // The dialog is built and shown on the UI thread. Rerun is true only when it closes with OK;
    // the log-only check is handed back whichever button closed it.
    wizard::CallOnUiThread([&] {
        CSqlErrorDlg dialog(this, statement, errorMessage);
        answer.m_bRerun = dialog.DoModal() == wizard::IDOK;
        answer.m_bIgnoreErrors = dialog.LogOnly();
    });
    return answer;
}

} // namespace odbcrun
