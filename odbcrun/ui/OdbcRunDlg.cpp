#include "odbcrun/ui/OdbcRunDlg.h"

#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/ui/OdbcRunIcon.h"
#include "odbcrun/ui/OdbcRunPageDatabase.h"
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunPageProgress.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"
#include "wizard/MessageService.h"
#include "wizard/WizardHost.h"

namespace {

constexpr ControlSpec kControls[] = {
    {IDC_STATIC, ControlKind::Icon, "", 10, 8, 20, 20},
    {IDC_WIZ_FRAME, ControlKind::Frame, "", 41, 7, 300, 247, CS_HIDDEN},
    {IDC_WIZ_BACK, ControlKind::PushButton, "< Back", 182, 259, 50, 17},
    {IDC_WIZ_NEXT, ControlKind::PushButton, "Next >", 236, 259, 50, 17},
    {IDC_WIZ_FINISH, ControlKind::PushButton, "Finish", 290, 259, 50, 17},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 7, 259, 50, 17},
};

constexpr DialogTemplate kTemplate{IDD_ODBCRUN_DIALOG, 348, 284, "Arial", 8, "", kControls};

constexpr const char* kProductName = "Greywater";

} // namespace

COdbcRunDlg::COdbcRunDlg(const ScriptList& scripts, ServerConnection& connection, QWidget* parent)
    : TemplateDialog(IDD_ODBCRUN_DIALOG, parent), m_hIcon(OdbcRunIcon()), m_scripts(scripts),
      m_connection(connection) {
    AddDialogTemplate(kTemplate);
    // The icon control shows the window's icon, so it is set before the controls exist.
    setWindowIcon(m_hIcon);
}

COdbcRunDlg::~COdbcRunDlg() = default;

bool COdbcRunDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("%1 Database Creation Wizard").arg(kProductName));

    const QPoint origin = PageOrigin(*this);
    m_pPages[0] = std::make_unique<COdbcRunPageLogin>(this, m_connection);
    m_pPages[0]->Create(origin);
    m_pPages[0]->Show();
    m_pPages[1] = std::make_unique<COdbcRunPageDatabase>(this, m_connection);
    m_pPages[1]->Create(origin);
    m_pPages[2] = std::make_unique<COdbcRunPageScripts>(this, m_scripts);
    m_pPages[2]->Create(origin);
    m_pPages[3] = std::make_unique<COdbcRunPageProgress>(this, m_connection, m_scripts);
    m_pPages[3]->Create(origin);

    m_nPageCount = 4;
    m_nCurrentPage = 0;
    UpdateButtons();

    OnClicked(IDC_WIZ_BACK, [this] { OnBack(); });
    OnClicked(IDC_WIZ_NEXT, [this] { OnNext(); });
    OnClicked(IDC_WIZ_FINISH, [this] { OnFinish(); });
    return true;
}

void COdbcRunDlg::UpdateButtons() {
    UpdateWizardButtons(*this, m_nCurrentPage, m_nPageCount);
}

void COdbcRunDlg::OnNext() {
    // A click that reaches the run's event loop before the run has locked the buttons, or
    // after it has freed them, must not start another page change inside this one.
    if (m_bNavigating)
        return;
    m_bNavigating = true;
    m_nCurrentPage = WizardNext(m_pPages, m_nCurrentPage);
    UpdateButtons();
    m_bNavigating = false;
}

void COdbcRunDlg::OnBack() {
    if (m_bNavigating)
        return;
    m_bNavigating = true;
    m_nCurrentPage = WizardBack(m_pPages, m_nCurrentPage);
    UpdateButtons();
    m_bNavigating = false;
}

void COdbcRunDlg::OnFinish() {
    EndDialog(IDOK);
}

void COdbcRunDlg::reject() {
    const int state = g_nRunState.load();
    if (state < RUN_STATE_RUNNING) {
        EndDialog(IDCANCEL);
        return;
    }
    if (state > RUN_STATE_RUNNING)
        return;
    const int answer =
        ShowMessage(this, QStringLiteral("Do you wish to break execution?"),
                    QStringLiteral("Warning!"), MessageIcon::Question, MessageButtons::YesNo, IDNO);
    if (answer != IDYES)
        return;
    // The run may have ended while the question was open; a stop is for a running run only.
    int running = RUN_STATE_RUNNING;
    g_nRunState.compare_exchange_strong(running, RUN_STATE_STOP);
}

bool COdbcRunDlg::OnCommand(unsigned id) {
    HandleNavigationLock(*this, id);
    return TemplateDialog::OnCommand(id);
}
