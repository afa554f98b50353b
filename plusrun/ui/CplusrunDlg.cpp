/*
 * Hosts the three-page wizard (logon, script list, diagnostics) and the run's shared objects: the
 * diagnostics view, the SQL*Plus runner and the load session, built in that order once the pages
 * exist. At start-up it looks for the Oracle client and asks about batch files it could not read,
 * and either step can set a pending end. Leaving the logon page opens the load the first time: the
 * resume offer, which is asked once, then the skipped rows and the log. Cancel and close requests
 * made while a script runs become a pending end, which EndIfAsked carries out after the worker
 * returns. EndNow abandons the session before the dialog closes.
 */
#include "plusrun/ui/CplusrunDlg.h"

#include "plusrun/core/ClientKind.h"
#include "plusrun/core/MasterBatch.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/OracleBin.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/sys/PlatformClient.h"
#include "plusrun/sys/RunSqlPlus.h"
#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/CAboutDlg.h"
#include "plusrun/ui/CPlusRunPageDiagnostic.h"
#include "plusrun/ui/CPlusRunPageLogin.h"
#include "plusrun/ui/CPlusRunPageProperties.h"
#include "plusrun/ui/CplusrunApp.h"
#include "plusrun/ui/DiagnosticsView.h"
#include "plusrun/ui/FolderBrowse.h"
#include "plusrun/ui/PlusrunTemplates.h"
#include "plusrun/ui/ProgramIcon.h"
#include "plusrun/ui/Resource.h"
#include "wizard/MessageService.h"

#include <QAction>

namespace plusrun {

namespace {

// The About box's entry. A system menu takes no entries of ours here, so the entry is on
// the window's own context menu (a right click anywhere on the wizard).
constexpr const char* kAboutMenuText = "&About plusrun...";

// The folder the user picks, with a separator added unless it is a drive root.
std::string BrowseForOracleBin(QWidget* owner) {
    const QString chosen = FolderBrowse().Browse(owner, QString::fromUtf8(kBrowseCaption),
                                                 QString::fromUtf8(kBrowseTitle));
    return AddBrowseSeparator(ToAnsi(chosen), PlatformSeparator());
}

} // namespace

CplusrunDlg::CplusrunDlg(CplusrunApp& app)
    : wizard::CWizardHost(IDD_PLUSRUN_DIALOG, nullptr), m_hIcon(ProgramIcon()), m_app(app) {
    AddPlusrunTemplates();
}

CplusrunDlg::~CplusrunDlg() = default;

bool CplusrunDlg::OnInitDialog() {
    // Parented to the dialog, so Qt's object tree deletes the action with it.
    auto* about = new QAction(QString::fromUtf8(kAboutMenuText), this);
    connect(about, &QAction::triggered, this, [this] { OnAbout(); });
    addAction(about);
    // With ActionsContextMenu, a right click shows the widget's actions as its menu.
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Before the pages: their icon controls show the window's icon.
    setWindowIcon(m_hIcon);
    // The script list page reads the batch files into the list as it is created.
    if (!m_app.m_pScripts)
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
    // The pages exist only after this call, so the view, runner and session below must come after
    // it.
    wizard::CWizardHost::OnInitDialog();

    // Page 2 is the diagnostics page, the third one added in CreatePages.
    m_pView = std::make_unique<DiagnosticsView>(*m_pPages[2]);
    // The runner comes before the session, which is handed *m_pRunner; both share the log, the
    // view and the app's stop flag.
    m_pRunner = std::make_unique<SqlPlusRunner>(RunHost{&m_log, *m_pView, m_app.m_bStopRun});
    m_pSession = std::make_unique<plusrun::LoadSession>(
        m_app, plusrun::LoadPorts{m_log, *m_pRunner, *m_pView, m_app.m_bStopRun,
                                  PlatformClientNames(), m_folders});

    // Tab goes from the page's fields along the buttons as they stand, left to right.
    setTabOrder(GetDlgItem(IDC_HELP_BUTTON), GetDlgItem(wizard::IDC_WIZ_BACK));
    setTabOrder(GetDlgItem(wizard::IDC_WIZ_BACK), GetDlgItem(wizard::IDC_WIZ_NEXT));
    setTabOrder(GetDlgItem(wizard::IDC_WIZ_NEXT), GetDlgItem(wizard::IDC_WIZ_FINISH));
    setTabOrder(GetDlgItem(wizard::IDC_WIZ_FINISH), GetDlgItem(IDC_CANCEL_RUN));
    OnClicked(IDC_CANCEL_RUN, [this] { reject(); });
    OnClicked(IDC_HELP_BUTTON, [this] {
        wizard::ShowMessage(this, QString::fromUtf8(kMsgHelp), QString(),
                            wizard::MessageIcon::Question);
    });

    // FindClient uses m_pSession, so it runs only after the session exists.
    FindClient();
    // When an end is already pending, there is nothing more to ask.
    if (m_nPendingEnd == 0)
        AskAboutUnreadBatchFiles();
    return true;
}

void CplusrunDlg::CreatePages() {
    AddPage(std::make_unique<CPlusRunPageLogin>(IDD_PROPPAGE_LOGIN, *this));
    AddPage(std::make_unique<CPlusRunPageProperties>(IDD_PROPPAGE_SCRIPTS, this,
                                                     m_app.m_strScriptDir, *m_app.m_pScripts));
    AddPage(std::make_unique<CPlusRunPageDiagnostic>(IDD_PROPPAGE_DIAGNOSTIC, *this));
}

void CplusrunDlg::FindClient() {
    // A cancelled browse is a folder too: the empty one, which holds no client.
    const bool bFound = m_pSession->FindClient(m_app.OracleKeys(), [this] {
        return std::optional<std::string>(CutAtLastSeparator(BrowseForOracleBin(this)));
    });
    // A CLIENT_PLUS80 client gets another caption on the logon page's OS-authentication radio
    // button.
    if (m_app.m_nClientKind == CLIENT_PLUS80)
        m_pPages[0]->SetDlgItemText(IDC_RADIO_OS_AUTH, QString::fromUtf8(kCaptionPlus80Radio));
    if (!bFound) {
        wizard::ShowMessage(this, QString::fromUtf8(kMsgSqlPlusNotFound), QString(),
                            wizard::MessageIcon::Exclamation);
        // exec then returns IDCANCEL without showing the wizard.
        m_nPendingEnd = wizard::IDCANCEL;
    }
}

void CplusrunDlg::AskAboutUnreadBatchFiles() {
    // Page 1 is the script list page, which read the batch files when it was created.
    const auto& unopened = static_cast<CPlusRunPageProperties&>(*m_pPages[1]).Unopened();
    if (unopened.empty())
        return;
    QString files;
    for (const std::string& path : unopened)
        files += FromAnsi(path) + QStringLiteral(" (") + FromAnsi(BatchFileProblem(path)) +
                 QStringLiteral(")\n");
    const QString text =
        QStringLiteral("These batch files named by %1 could not be read, so the scripts they "
                       "name would not run:\n\n%2\nLoad the other scripts anyway?")
            .arg(QString::fromUtf8(kMasterBatchName), files);
    // No is the default button, and any answer but Yes ends the wizard before it shows.
    if (wizard::ShowMessage(this, text, QString(), wizard::MessageIcon::Exclamation,
                            wizard::MessageButtons::YesNo, wizard::IDNO) != wizard::IDYES)
        m_nPendingEnd = wizard::IDCANCEL;
}

void CplusrunDlg::OfferToResume() {
    // The offer is made at most once per wizard.
    if (m_bResumeAsked)
        return;
    m_bResumeAsked = true;
    // An empty result means there is nothing to offer; otherwise it is the index in m_pScripts of
    // the script to start at.
    const std::optional<std::size_t> nStop = m_pSession->ResumeOffer();
    if (!nStop)
        return;
    // A script stopped part-way adds a note to the question, and TakeUp is told so.
    const bool bPartWay = m_pSession->CheckResume().m_bPartWay;
    const std::string strName = ScriptShortName((*m_app.m_pScripts)[*nStop], m_app.m_strScriptDir);
    QString text = FilledMessage(kMsgResumeAt, strName);
    if (bPartWay)
        text += "\n" + FromAnsi(PartWayNote(strName));
    if (wizard::ShowMessage(this, text, QString(), wizard::MessageIcon::Question,
                            wizard::MessageButtons::YesNo, wizard::IDYES) == wizard::IDYES)
        m_pSession->TakeUp(*nStop, bPartWay);
}

bool CplusrunDlg::OpenLoad() {
    // An open log means the load was opened on an earlier Next, so going Back and then forward
    // again neither asks nor reopens.
    if (m_log.IsOpen())
        return true;
    OfferToResume();
    // This runs after the resume answer, so the greyed rows are those before the script the
    // session now starts at.
    static_cast<CPlusRunPageProperties&>(*m_pPages[1]).MarkSkipped(m_pSession->First());
    if (m_pSession->OpenLog())
        return true;
    wizard::ShowMessage(this, QString::fromUtf8(kMsgCantCreateLog), QString(),
                        wizard::MessageIcon::Stop);
    // The false return keeps the logon page from being left while the wizard ends.
    EndDialog(wizard::IDCANCEL);
    return false;
}

void CplusrunDlg::ShowLogWriteFailure() {
    // At most one message is shown per wizard, however many writes fail.
    if (m_bLogFailureShown || !m_log.WriteFailed())
        return;
    m_bLogFailureShown = true;
    wizard::ShowMessage(this, FilledMessage(kMsgLogWriteFailed, m_pSession->LogPath()), QString(),
                        wizard::MessageIcon::Exclamation);
}

void CplusrunDlg::ShowRunEnded() {
    ShowLogWriteFailure();
    // With Back hidden and Cancel disabled, Finish is what ends the wizard.
    ShowDlgItem(wizard::IDC_WIZ_BACK, false);
    EnableDlgItem(IDC_CANCEL_RUN, false);
    EnableDlgItem(wizard::IDC_WIZ_FINISH, true);
}

void CplusrunDlg::OnCancel() {
    // With no script running, the wizard ends at once, and the stop flag is set for anything that
    // still reads it.
    if (!IsBusy()) {
        m_app.m_bStopRun = true;
        EndNow(wizard::IDCANCEL);
        return;
    }
    // A script can't be stopped halfway without harm: the user is asked, and the wizard
    // ends once the script in progress has ended.
    if (m_bStopAsked ||
        wizard::ShowMessage(this, QString::fromUtf8(kMsgStopAfterScript), QString(),
                            wizard::MessageIcon::Question, wizard::MessageButtons::YesNo,
                            wizard::IDNO) != wizard::IDYES)
        return;
    // This flag keeps a second Cancel from asking again.
    m_bStopAsked = true;
    m_app.m_bStopRun = true;
    // On the diagnostics page the note goes into the output rows; during the connection test it
    // replaces the logon page's status.
    if (m_nCurPage == 2) {
        m_pView->AddRow(kStoppingAfterScript);
        m_pView->FlushRows();
    } else {
        static_cast<CPlusRunPageLogin&>(*m_pPages[0])
            .ShowTestStatus(QString::fromUtf8(kStoppingAfterScript));
    }
    EnableDlgItem(IDC_CANCEL_RUN, false);
    // EndIfAsked carries this out once the running script returns.
    m_nPendingEnd = wizard::IDCANCEL;
}

bool CplusrunDlg::EndIfAsked() {
    if (m_nPendingEnd == 0)
        return false;
    // The user stopped the run: its end rows stay, with Finish, until the wizard is closed.
    if (m_bStopAsked && m_nCurPage == 2) {
        // Clearing the pending end keeps the wizard open on its end rows.
        m_nPendingEnd = 0;
        return false;
    }
    // A hidden wizard is not ended again, yet the true result still tells the caller to stop.
    if (isVisible())
        EndNow(m_nPendingEnd);
    return true;
}

void CplusrunDlg::EndNow(int result) {
    // Abandon comes first, so the session is told before the dialog closes.
    m_pSession->Abandon();
    QDialog::done(result);
}

void CplusrunDlg::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CplusrunDlg::done(int result) {
    // A close while the worker runs is only noted here; EndIfAsked carries it out afterwards.
    if (IsBusy()) {
        m_nPendingEnd = result;
        return;
    }
    EndNow(result);
}

int CplusrunDlg::exec() {
    // An end already pending when exec is called becomes the result, and the window is never
    // shown.
    if (m_nPendingEnd != 0) {
        setResult(m_nPendingEnd);
        return m_nPendingEnd;
    }
    return QDialog::exec();
}

} // namespace plusrun
