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

#include <QKeyEvent>
#include <QPushButton>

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
    for (const auto& page : m_pPages)
        page->installEventFilter(this);
    FocusFirstField(*m_pPages[0]);

    OnClicked(IDC_WIZ_BACK, [this] { OnBack(); });
    OnClicked(IDC_WIZ_NEXT, [this] { OnNext(); });
    OnClicked(IDC_WIZ_FINISH, [this] { OnFinish(); });
    return true;
}

void COdbcRunDlg::UpdateButtons() {
    UpdateWizardButtons(*this, m_nCurrentPage, m_nPageCount);
    // Enter presses Next, and Finish on the last page.
    const bool last = m_nCurrentPage + 1 == m_nPageCount;
    GetDlgItemAs<QPushButton>(IDC_WIZ_NEXT)->setDefault(!last);
    GetDlgItemAs<QPushButton>(IDC_WIZ_FINISH)->setDefault(last);
}

void COdbcRunDlg::FocusFirstField(WizardPage& page) {
    for (QWidget* widget = page.nextInFocusChain(); widget != &page;
         widget = widget->nextInFocusChain()) {
        if (page.isAncestorOf(widget) && widget->isEnabled() && widget->isVisibleTo(&page) &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

bool COdbcRunDlg::ConfirmRunAgain() {
    const auto& database = static_cast<const COdbcRunPageDatabase&>(*m_pPages[1]);
    const auto& progress = static_cast<const COdbcRunPageProgress&>(*m_pPages[3]);
    if (!progress.m_bHaveRun || database.m_strDatabase != m_strRunDatabase)
        return true;
    // A second run duplicates the rows of every table without a key.
    return ShowMessage(this,
                       QStringLiteral("The scripts have already been run against %1. Run them "
                                      "again?")
                           .arg(database.m_strDatabase),
                       QStringLiteral("Warning!"), MessageIcon::Question, MessageButtons::YesNo,
                       IDNO) == IDYES;
}

void COdbcRunDlg::OnNext() {
    // A click that reaches the run's event loop before the run has locked the buttons, or
    // after it has freed them, must not start another page change inside this one.
    if (m_bNavigating)
        return;
    m_bNavigating = true;
    const bool toRun = m_nCurrentPage + 2 == m_nPageCount;
    WizardPage& current = *m_pPages[m_nCurrentPage];
    // The page stays drawn while it checks and connects, behind any message it shows.
    if (!toRun || ConfirmRunAgain()) {
        if (current.OnNext()) {
            if (toRun)
                m_strRunDatabase =
                    static_cast<const COdbcRunPageDatabase&>(*m_pPages[1]).m_strDatabase;
            current.Hide();
            ++m_nCurrentPage;
            // The last page runs the scripts inside its Show: Finish is there meanwhile.
            UpdateButtons();
            m_pPages[m_nCurrentPage]->Show();
            FocusFirstField(*m_pPages[m_nCurrentPage]);
        } else {
            // A page that refused is shown again (the database page refreshes its list).
            current.Show();
        }
    }
    UpdateButtons();
    m_bNavigating = false;
}

void COdbcRunDlg::OnBack() {
    if (m_bNavigating)
        return;
    m_bNavigating = true;
    m_nCurrentPage = WizardBack(m_pPages, m_nCurrentPage);
    UpdateButtons();
    FocusFirstField(*m_pPages[m_nCurrentPage]);
    m_bNavigating = false;
}

void COdbcRunDlg::OnFinish() {
    // During a run Finish is Cancel: the loading must not go on unseen behind a closed
    // wizard.
    if (g_nRunState.load() >= RUN_STATE_RUNNING) {
        AskToBreakRun();
        return;
    }
    EndDialog(IDOK);
}

bool COdbcRunDlg::eventFilter(QObject* watched, QEvent* event) {
    // Enter that no control of a page took presses the host's default button; the page
    // itself never closes on it.
    if (event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
        if (enter && (key->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier) {
            for (const int id : {IDC_WIZ_NEXT, IDC_WIZ_FINISH}) {
                auto* button = GetDlgItemAs<QPushButton>(id);
                if (button->isDefault() && button->isVisible() && button->isEnabled()) {
                    button->click();
                    break;
                }
            }
            return true;
        }
    }
    return TemplateDialog::eventFilter(watched, event);
}

void COdbcRunDlg::reject() {
    const int state = g_nRunState.load();
    if (state < RUN_STATE_RUNNING) {
        EndDialog(IDCANCEL);
        return;
    }
    AskToBreakRun();
}

void COdbcRunDlg::AskToBreakRun() {
    if (g_nRunState.load() > RUN_STATE_RUNNING)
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
