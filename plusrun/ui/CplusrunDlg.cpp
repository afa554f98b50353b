#include "plusrun/ui/CplusrunDlg.h"

#include "plusrun/core/ClientKind.h"
#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/Messages.h"
#include "plusrun/core/OracleBin.h"
#include "plusrun/core/ResumePoint.h"
#include "plusrun/core/RunEnd.h"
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
#include "wizard/MessageService.h"
#include "wizard/PageSteps.h"
#include "wizard/WizardHost.h"
#include "wizard/WorkerWait.h"

#include <QAction>
#include <QEventLoop>
#include <QKeyEvent>
#include <QPushButton>
#include <QTimer>

namespace {

constexpr int kPageCount = 3;

// The About box's entry. A system menu takes no entries of ours here, so the entry is on
// the window's own context menu (a right click anywhere on the wizard).
constexpr const char* kAboutMenuText = "&About plusrun...";

// A message with its %s filled.
QString Filled(const char* format, const std::string& value) {
    return QString::fromUtf8(format).replace(QStringLiteral("%s"), FromAnsi(value));
}

// Keeps the event loop going for ms milliseconds.
void Pause(int ms) {
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The folder the user picks, with a separator added unless it is a drive root.
std::string BrowseForOracleBin(QWidget* owner) {
    const QString chosen = FolderBrowse().Browse(owner, QString::fromUtf8(kBrowseCaption),
                                                 QString::fromUtf8(kBrowseTitle));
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
    for (const auto& page : m_pPages)
        page->installEventFilter(this);
    // Tab goes from the page's fields along the buttons as they stand, left to right.
    setTabOrder(GetDlgItem(IDC_HELP_BUTTON), GetDlgItem(IDC_WIZ_BACK));
    setTabOrder(GetDlgItem(IDC_WIZ_BACK), GetDlgItem(IDC_WIZ_NEXT));
    setTabOrder(GetDlgItem(IDC_WIZ_NEXT), GetDlgItem(IDC_WIZ_FINISH));
    setTabOrder(GetDlgItem(IDC_WIZ_FINISH), GetDlgItem(IDC_CANCEL_RUN));
    m_nCurPage = 0;
    UpdateButtons();
    FocusFirstField();

    OnClicked(IDC_WIZ_FINISH, [this] { OnBnClickedFinish(); });
    OnClicked(IDC_WIZ_NEXT, [this] { OnBnClickedNext(); });
    OnClicked(IDC_WIZ_BACK, [this] { OnBnClickedBack(); });
    OnClicked(IDC_CANCEL_RUN, [this] { OnBnClickedCancel(); });
    OnClicked(IDC_HELP_BUTTON, [this] { OnBnClickedHelp(); });

    m_allScripts = *m_app.m_pScripts;
    // Read before the log is opened, which empties it.
    if (const std::optional<std::string> stop =
            LastStopPoint(ReadLogTail(LogPath(m_app.m_strScriptDir)))) {
        const std::optional<std::size_t> index =
            FindScript(m_allScripts, *stop, m_app.m_strScriptDir, DiskFolders());
        if (index && *index > 0)
            m_nStopPoint = index;
    }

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
    // Enter presses Next, and Finish on the last page.
    const bool bNext = m_nCurPage + 1 < kPageCount;
    GetDlgItemAs<QPushButton>(IDC_WIZ_NEXT)->setDefault(bNext);
    GetDlgItemAs<QPushButton>(IDC_WIZ_FINISH)->setDefault(!bNext);
}

void CplusrunDlg::FocusFirstField() {
    ::FocusFirstField(*m_pPages[static_cast<std::size_t>(m_nCurPage)]);
}

bool CplusrunDlg::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TemplateDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool bEnter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!bEnter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return TemplateDialog::eventFilter(watched, event);
    for (const int id : {IDC_WIZ_NEXT, IDC_WIZ_FINISH}) {
        auto* button = GetDlgItemAs<QPushButton>(id);
        if (button->isDefault() && button->isVisible() && button->isEnabled())
            button->click();
    }
    return true;
}

bool CplusrunDlg::OpenLogFile(bool bAppend) {
    auto log = std::make_unique<SessionLog>();
    if (!log->Open(LogPath(m_app.m_strScriptDir), bAppend))
        return false;
    m_pLogFile = std::move(log);
    return true;
}

void CplusrunDlg::OfferToResume() {
    if (!m_nStopPoint)
        return;
    const std::size_t nStop = *m_nStopPoint;
    m_nStopPoint.reset();
    if (ShowMessage(
            this, Filled(kMsgResumeAt, ScriptShortName(m_allScripts[nStop], m_app.m_strScriptDir)),
            QString(), MessageIcon::Question, MessageButtons::YesNo, IDYES) != IDYES)
        return;
    m_nFirst = nStop;
    m_app.m_pScripts->assign(m_allScripts.begin() + static_cast<std::ptrdiff_t>(nStop),
                             m_allScripts.end());
}

bool CplusrunDlg::TestConnection() {
    if (!m_pLogFile)
        OfferToResume();
    // A load taken up keeps the log of the one it takes up.
    const bool bFirstOpen = !m_pLogFile;
    if (!m_pLogFile && !OpenLogFile(m_nFirst > 0)) {
        ShowMessage(this, QString::fromUtf8(kMsgCantCreateLog), QString(), MessageIcon::Stop);
        EndDialog(IDCANCEL);
        return false;
    }
    if (bFirstOpen && m_nFirst > 0) {
        std::string skipped;
        for (std::size_t i = 0; i < m_nFirst; ++i)
            skipped += "Skipped: " + ScriptShortName(m_allScripts[i], m_app.m_strScriptDir) + "\n";
        WriteLog(m_pLogFile.get(), skipped);
    }
    const WizardPage& login = *m_pPages[0];
    m_app.m_strUser = ToAnsi(login.GetDlgItemText(IDC_EDIT_USER));
    m_app.m_strPassword = ToAnsi(login.GetDlgItemText(IDC_EDIT_PASSWORD));
    m_app.m_strDatabase = ToAnsi(login.GetDlgItemText(IDC_EDIT_DATABASE));
    const std::vector<std::string>& scripts = *m_app.m_pScripts;

    // The first script is real work: against the same database with the same logon it
    // has run already, and its output is still in the list.
    if (!scripts.empty() && m_testedLogon && *m_testedLogon == LogonOf(m_app, m_bOsAuth)) {
        WriteLog(m_pLogFile.get(), ConnectionTestKeptNote(scripts.front()));
        ShowLogWriteFailure();
        return true;
    }
    m_testedLogon.reset();
    m_tallies.clear();
    m_pView->DeleteAllRows();

    ConnectionTestResult test;
    auto& page = static_cast<CPlusRunPageLogin&>(*m_pPages[0]);
    if (!scripts.empty()) {
        page.ShowTestStatus(
            Filled(kTestingConnection, ScriptShortName(scripts.front(), m_app.m_strScriptDir)));
        EnableDlgItem(IDC_WIZ_NEXT, false);
        EnableDlgItem(IDC_WIZ_BACK, false);
        m_bTesting = true;
    }
    RunOnWorker([this, &test] {
        SqlPlusRunner runner(RunHost{m_pLogFile.get(), *m_pView, m_app.m_bStopRun});
        test = RunConnectionTest(m_app, m_bOsAuth, PlatformClientNames(), runner);
    });
    m_bTesting = false;
    page.ShowTestStatus(QString());
    EnableDlgItem(IDC_WIZ_NEXT, true);
    EnableDlgItem(IDC_WIZ_BACK, true);
    m_pView->FlushRows();
    ShowLogWriteFailure();

    if (test.m_outcome == ConnectionTestResult::PASSED) {
        m_tallies = {ScriptTally{scripts.front(), test.m_nResult, test.m_nErrorLines}};
        m_testedLogon = LogonOf(m_app, m_bOsAuth);
    }
    // Cancel or the close box while the test ran: the wizard ends without a word more.
    if (m_nPendingEnd != 0)
        return false;
    switch (test.m_outcome) {
    case ConnectionTestResult::PASSED:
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

void CplusrunDlg::ShowLogWriteFailure() {
    if (m_bLogFailureShown || !m_pLogFile || !m_pLogFile->WriteFailed())
        return;
    m_bLogFailureShown = true;
    ShowMessage(this, Filled(kMsgLogWriteFailed, LogPath(m_app.m_strScriptDir)), QString(),
                MessageIcon::Exclamation);
}

void CplusrunDlg::LogRunEnd(const std::vector<std::string>& lines) {
    WriteLog(m_pLogFile.get(), RunEndLogText(lines));
    m_bRunEnded = true;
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

    AddEndRows(*m_pView, strLogPath);
    const std::vector<std::string> end =
        RunEndLines(m_tallies, m_allScripts, m_nFirst, m_app.m_strScriptDir);
    for (const std::string& line : end)
        m_pView->AddRow(line);
    LogRunEnd(end);
    m_pView->FlushRows();
    m_pView->ScrollToEnd();
    ShowLogWriteFailure();
    ShowDlgItem(IDC_WIZ_BACK, false);
    EnableDlgItem(IDC_CANCEL_RUN, false);
    EnableDlgItem(IDC_WIZ_FINISH, true);
}

void CplusrunDlg::OnBnClickedNext() {
    if (m_nCurPage == 0 && !TestConnection()) {
        EndIfAsked();
        return;
    }
    m_nCurPage = WizardNext(m_pPages, m_nCurPage);
    UpdateButtons();
    FocusFirstField();
    if (m_nCurPage == 2) {
        RunScripts();
        m_pPages[2]->repaint();
        EndIfAsked();
    }
}

void CplusrunDlg::OnBnClickedBack() {
    m_nCurPage = WizardBack(m_pPages, m_nCurPage);
    UpdateButtons();
    FocusFirstField();
}

void CplusrunDlg::OnBnClickedFinish() {
    accept();
}

void CplusrunDlg::OnBnClickedCancel() {
    if (!m_bTesting && !m_bRunning) {
        m_app.m_bStopRun = true;
        reject();
        return;
    }
    // A script can't be stopped halfway without harm: the user is asked, and the wizard
    // ends once the script in progress has ended.
    if (m_bStopAsked || ShowMessage(this, QString::fromUtf8(kMsgStopAfterScript), QString(),
                                    MessageIcon::Question, MessageButtons::YesNo, IDNO) != IDYES)
        return;
    m_bStopAsked = true;
    m_app.m_bStopRun = true;
    if (m_bRunning) {
        m_pView->AddRow(kStoppingAfterScript);
        m_pView->FlushRows();
    } else {
        static_cast<CPlusRunPageLogin&>(*m_pPages[0])
            .ShowTestStatus(QString::fromUtf8(kStoppingAfterScript));
    }
    EnableDlgItem(IDC_CANCEL_RUN, false);
    reject();
}

void CplusrunDlg::EndIfAsked() {
    if (m_nPendingEnd == 0)
        return;
    // The user stopped the run: the end row is shown before the wizard goes.
    if (m_bStopAsked && m_nCurPage == 2)
        Pause(kEndShownMs);
    if (isVisible())
        EndNow(m_nPendingEnd);
}

void CplusrunDlg::EndNow(int result) {
    // A passed test ran the first script: the log says that the rest never ran.
    if (m_testedLogon && !m_bRunEnded)
        LogRunEnd(RunEndLines(m_tallies, m_allScripts, m_nFirst, m_app.m_strScriptDir));
    QDialog::done(result);
}

void CplusrunDlg::OnBnClickedHelp() {
    ShowMessage(this, QString::fromUtf8(kMsgHelp), QString(), MessageIcon::Question);
}

void CplusrunDlg::OnAbout() {
    CAboutDlg about(this);
    about.DoModal();
}

void CplusrunDlg::done(int result) {
    if (m_bRunning || m_bTesting || m_bInitialising) {
        m_nPendingEnd = result;
        return;
    }
    EndNow(result);
}

int CplusrunDlg::exec() {
    if (m_nPendingEnd != 0) {
        setResult(m_nPendingEnd);
        return m_nPendingEnd;
    }
    return QDialog::exec();
}
