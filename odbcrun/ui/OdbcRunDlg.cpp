/*
 * Implements the wizard host. The constructor seeds the load plan with the script list and the
 * journal defaults, and registers the dialog template. The CanAdvance and OnAdvanced hooks guard
 * the step from the script page into the run, remembering which database the last run used.
 * g_nRunState decides whether Finish and Cancel close the dialog or offer to stop the run. A stop
 * is posted only by compare-exchange from the running state, so a run that ended meanwhile is left
 * alone.
 */
#include "odbcrun/ui/OdbcRunDlg.h"

#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/ui/OdbcRunIcon.h"
#include "odbcrun/ui/OdbcRunPageDatabase.h"
#include "odbcrun/ui/OdbcRunPageLogin.h"
#include "odbcrun/ui/OdbcRunPageProgress.h"
#include "odbcrun/ui/OdbcRunPageScripts.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"
#include "wizard/MessageService.h"

namespace odbcrun {

namespace {

constexpr wizard::ControlSpec kControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Icon, "", 10, 8, 20, 20},
    {wizard::IDC_WIZ_FRAME, wizard::ControlKind::Frame, "", 41, 7, 300, 247, wizard::CS_HIDDEN},
    {wizard::IDC_WIZ_BACK, wizard::ControlKind::PushButton, "< Back", 182, 259, 50, 17},
    {wizard::IDC_WIZ_NEXT, wizard::ControlKind::PushButton, "Next >", 236, 259, 50, 17},
    {wizard::IDC_WIZ_FINISH, wizard::ControlKind::PushButton, "Finish", 290, 259, 50, 17},
    {wizard::IDCANCEL, wizard::ControlKind::PushButton, "Cancel", 7, 259, 50, 17},
};

constexpr wizard::DialogTemplate kTemplate{IDD_ODBCRUN_DIALOG, 348, 284, "Arial", 8, "", kControls};

constexpr const char* kProductName = "Greywater";

} // namespace

COdbcRunDlg::COdbcRunDlg(const ScriptList& scripts, ServerConnection& connection, QWidget* parent)
    : wizard::CWizardHost(IDD_ODBCRUN_DIALOG, parent), m_hIcon(OdbcRunIcon()),
      m_connection(connection) {
    m_plan.m_list = scripts;
    // The journal beside the list; a stopped load is offered to be continued.
    m_plan.m_journal.m_kind = odbcrun::JournalChoice::JOURNAL_TABLE;
    m_plan.m_journal.m_resume = odbcrun::JournalChoice::RESUME_ASK;
    wizard::AddDialogTemplate(kTemplate);
    // The icon control shows the window's icon, so it is set before the controls exist.
    setWindowIcon(m_hIcon);
}

COdbcRunDlg::~COdbcRunDlg() = default;

bool COdbcRunDlg::OnInitDialog() {
    setWindowTitle(QStringLiteral("%1 Database Creation Wizard").arg(kProductName));
    return wizard::CWizardHost::OnInitDialog();
}

// The order fixes the page indexes that OnCancel and CanAdvance cast by: index 0 is the login page
// and index 3 the progress page, so reordering breaks those casts.
void COdbcRunDlg::CreatePages() {
    AddPage(std::make_unique<COdbcRunPageLogin>(this, m_connection, m_plan.m_connection));
    AddPage(std::make_unique<COdbcRunPageDatabase>(this, m_connection, m_plan.m_database));
    AddPage(std::make_unique<COdbcRunPageScripts>(this, m_connection, m_plan, m_load, m_journals));
    AddPage(std::make_unique<COdbcRunPageProgress>(this, m_connection, m_plan, m_load));
}

// With four pages, IsBeforeRun holds for page 2, the script page. The question is asked only when
// the progress page has run and the chosen database equals the last run's; its default button is
// No.
bool COdbcRunDlg::CanAdvance(int page) {
    if (!IsBeforeRun(page))
        return true;
    const auto& progress = static_cast<const COdbcRunPageProgress&>(*m_pPages[3]);
    const std::optional<std::u16string>& database = m_plan.m_database.m_strName;
    if (!progress.m_bHaveRun || database != m_strRunDatabase)
        return true;
    // A second run duplicates the rows of every table without a key.
    return wizard::ShowMessage(
               this,
               QStringLiteral("The scripts have already been run against %1. Run them "
                              "again?")
                   .arg(QString::fromStdU16String(database.value_or(u""))),
               QStringLiteral("Warning!"), wizard::MessageIcon::Question,
               wizard::MessageButtons::YesNo, wizard::IDNO) == wizard::IDYES;
}

void COdbcRunDlg::OnAdvanced(int page) {
    // Records the database the run is about to start on, for CanAdvance to compare the next time.
    if (IsBeforeRun(page))
        m_strRunDatabase = m_plan.m_database.m_strName;
}

void COdbcRunDlg::OnFinish() {
    // From the running state upward, Finish keeps the wizard open.
    if (g_nRunState.load() >= RUN_STATE_RUNNING) {
        AskToBreakRun();
        return;
    }
    EndDialog(wizard::IDOK);
}

void COdbcRunDlg::OnCancel() {
    // A connect that waits on the server is given up, and the wizard stays on its page.
    auto& login = static_cast<COdbcRunPageLogin&>(*m_pPages[0]);
    if (login.IsConnecting()) {
        login.AbandonConnect();
        return;
    }
    if (g_nRunState.load() < RUN_STATE_RUNNING) {
        EndDialog(wizard::IDCANCEL);
        return;
    }
    AskToBreakRun();
}

void COdbcRunDlg::AskToBreakRun() {
    // A state past running gets no question.
    if (g_nRunState.load() > RUN_STATE_RUNNING)
        return;
    const int answer = wizard::ShowMessage(
        this, QStringLiteral("Do you wish to break execution?"), QStringLiteral("Warning!"),
        wizard::MessageIcon::Question, wizard::MessageButtons::YesNo, wizard::IDNO);
    if (answer != wizard::IDYES)
        return;
    // The run may have ended while the question was open; a stop is for a running run only.
    int running = RUN_STATE_RUNNING;
    g_nRunState.compare_exchange_strong(running, RUN_STATE_STOP);
}

} // namespace odbcrun
