#include "plusrun/ui/CplusrunDlg.h"

#include "plusrun/core/ClientKind.h"
#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/OracleBin.h"
#include "plusrun/core/RunHost.h"
#include "plusrun/core/ScriptRun.h"
#include "plusrun/core/SessionLog.h"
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
#include "plusrun/ui/WorkerWait.h"
#include "wizard/MessageService.h"
#include "wizard/WizardHost.h"

#include <QAction>

namespace {

constexpr int kPageCount = 3;

// The About box's entry. A system menu takes no entries of ours here, so the entry is on
// the window's own context menu (a right click anywhere on the wizard).
constexpr const char* kAboutMenuText = "&About plusrun...";

// The folder the user picks, with a separator added unless it is a drive root.
std::string BrowseForOracleBin(QWidget* owner) {
    const QString chosen = FolderBrowse().Browse(owner, QString::fromUtf8(kBrowseTitle));
    return AddBrowseSeparator(ToAnsi(chosen), PlatformSeparator());
}

} // namespace

CplusrunDlg::CplusrunDlg(CplusrunApp& app)
    : TemplateDialog(IDD_PLUSRUN_DIALOG, nullptr), m_hIcon(ProgramIcon()), m_app(app) {
    AddPlusrunTemplates();
}

CplusrunDlg::~CplusrunDlg() = default;

bool CplusrunDlg::OnInitDialog() {
    m_bInitialising = true;
    auto* about = new QAction(QString::fromUtf8(kAboutMenuText), this);
    connect(about, &QAction::triggered, this, [this] { OnAbout(); });
    addAction(about);
    setContextMenuPolicy(Qt::ActionsContextMenu);

    // Before the pages: their icon controls show the window's icon.
    setWindowIcon(m_hIcon);

    if (!m_app.m_pScripts)
        m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
    const QPoint origin = PageOrigin(*this);
    m_pPages[0] = std::make_unique<CPlusRunPageLogin>(IDD_PROPPAGE_LOGIN, this);
    m_pPages[0]->Create(origin);
    m_pPages[0]->Show();
    // Creating the script list page reads the batch files into the script list.
    m_pPages[1] = std::make_unique<CPlusRunPageProperties>(IDD_PROPPAGE_SCRIPTS, this,
                                                           m_app.m_strScriptDir, *m_app.m_pScripts);
    m_pPages[1]->Create(origin);
    m_pPages[2] = std::make_unique<CPlusRunPageDiagnostic>(IDD_PROPPAGE_DIAGNOSTIC, this);
    m_pPages[2]->Create(origin);
    m_pView = std::make_unique<DiagnosticsView>(*m_pPages[2]);
    m_nCurPage = 0;
    UpdateButtons();

    OnClicked(IDC_WIZ_FINISH, [this] { OnBnClickedFinish(); });
    OnClicked(IDC_WIZ_NEXT, [this] { OnBnClickedNext(); });
    OnClicked(IDC_WIZ_BACK, [this] { OnBnClickedBack(); });
    OnClicked(IDC_CANCEL_RUN, [this] { OnBnClickedCancel(); });
    OnClicked(IDC_HELP_BUTTON, [this] { OnBnClickedHelp(); });

    FindClient();
    m_bInitialising = false;
    return true;
}

void CplusrunDlg::FindClient() {
    const ClientFileNames& names = PlatformClientNames();
    m_app.m_strOracleBin = FindOracleBin(m_app.OracleKeys(), names.m_strBin);
    if (m_app.m_strOracleBin == names.m_strBin)
        m_app.m_strOracleBin = CutAtLastSeparator(BrowseForOracleBin(this));

    m_app.m_nClientKind = ChooseClientKind(m_app.m_strOracleBin, names);
    if (m_app.m_nClientKind == CLIENT_PLUS80) {
        m_pPages[0]->SetDlgItemText(IDC_RADIO_OS_AUTH, QString::fromUtf8(kCaptionPlus80Radio));
    } else if (m_app.m_nClientKind == CLIENT_NONE) {
        ShowMessage(this, QString::fromUtf8(kMsgSqlPlusNotFound), QString(),
                    MessageIcon::Exclamation);
        EndDialog(IDCANCEL);
    }
}

void CplusrunDlg::UpdateButtons() {
    UpdateWizardButtons(*this, m_nCurPage, kPageCount);
}

bool CplusrunDlg::OpenLogFile() {
    auto log = std::make_unique<SessionLog>();
    if (!log->Open(LogPath(m_app.m_strScriptDir)))
        return false;
    m_pLogFile = std::move(log);
    return true;
}

bool CplusrunDlg::TestConnection() {
    if (!m_pLogFile && !OpenLogFile()) {
        ShowMessage(this, QString::fromUtf8(kMsgCantCreateLog), QString(), MessageIcon::Stop);
        EndDialog(IDCANCEL);
        return false;
    }
    m_pView->DeleteAllRows();
    const WizardPage& login = *m_pPages[0];
    m_app.m_strUser = ToAnsi(login.GetDlgItemText(IDC_EDIT_USER));
    m_app.m_strPassword = ToAnsi(login.GetDlgItemText(IDC_EDIT_PASSWORD));
    m_app.m_strDatabase = ToAnsi(login.GetDlgItemText(IDC_EDIT_DATABASE));

    // On this thread: the wizard doesn't answer until SQL*Plus has ended.
    SqlPlusRunner runner(RunHost{m_pLogFile.get(), *m_pView, m_app.m_bStopRun});
    const ConnectionTestResult test =
        RunConnectionTest(m_app, m_bOsAuth, PlatformClientNames(), runner);
    m_pView->FlushRows();
    switch (test.m_outcome) {
    case ConnectionTestResult::PASSED:
        m_tallies = {ScriptTally{m_app.m_pScripts->front(), test.m_nResult, test.m_nErrorLines}};
        return true;
    case ConnectionTestResult::NO_SCRIPTS:
        ShowMessage(this, QString::fromUtf8(kMsgNoScripts), QString(), MessageIcon::Exclamation);
        return false;
    case ConnectionTestResult::FAILED:
        ShowMessage(this, FromAnsi(test.m_strMessage), QString::fromUtf8(kCaptionConnectionProblem),
                    MessageIcon::Exclamation);
        return false;
    }
    return false;
}

void CplusrunDlg::RunScripts() {
    EnableDlgItem(IDC_WIZ_BACK, false);
    EnableDlgItem(IDC_WIZ_FINISH, false);
    const std::string strLogPath = LogPath(m_app.m_strScriptDir);

    m_bRunning = true;
    // Cleared here, before the worker starts, and never by it: a Cancel that comes before
    // the worker reaches its first script still stops the run.
    m_app.m_bStopRun = false;
    RunOnWorker([this] {
        SqlPlusRunner runner(RunHost{m_pLogFile.get(), *m_pView, m_app.m_bStopRun});
        RunScriptsThread(m_app, m_bOsAuth, PlatformClientNames(), runner, *m_pView,
                         m_app.m_bStopRun, m_tallies);
    });
    m_bRunning = false;

    // Oracle errors that didn't stop the run are easy to miss among the rows: they are
    // counted once more at the end.
    if (ErrorLinesOf(m_tallies) > 0)
        m_pView->AddRow(
            RunSummary(m_tallies, m_app.m_pScripts->size(), m_app.m_strScriptDir, "Cancel"));
    AddEndRows(*m_pView, strLogPath);
    m_pView->FlushRows();
    ShowDlgItem(IDC_WIZ_BACK, false);
    EnableDlgItem(IDC_CANCEL_RUN, false);
    EnableDlgItem(IDC_WIZ_FINISH, true);
}

void CplusrunDlg::OnBnClickedNext() {
    if (m_nCurPage == 0 && !TestConnection())
        return;
    m_nCurPage = WizardNext(m_pPages, m_nCurPage);
    UpdateButtons();
    if (m_nCurPage == 2) {
        RunScripts();
        m_pPages[2]->repaint();
        // Cancel or the close box during the run.
        if (m_nPendingEnd != 0)
            QDialog::done(m_nPendingEnd);
    }
}

void CplusrunDlg::OnBnClickedBack() {
    m_nCurPage = WizardBack(m_pPages, m_nCurPage);
    UpdateButtons();
}

void CplusrunDlg::OnBnClickedFinish() {
    accept();
}

void CplusrunDlg::OnBnClickedCancel() {
    m_app.m_bStopRun = true;
    reject();
}

void CplusrunDlg::OnBnClickedHelp() {
    ShowMessage(this, QString::fromUtf8(kMsgHelp), QString(), MessageIcon::Question);
}

void CplusrunDlg::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CplusrunDlg::done(int result) {
    if (m_bRunning || m_bInitialising) {
        m_nPendingEnd = result;
        return;
    }
    QDialog::done(result);
}

int CplusrunDlg::exec() {
    if (m_nPendingEnd != 0) {
        setResult(m_nPendingEnd);
        return m_nPendingEnd;
    }
    return QDialog::exec();
}
