#include "wizard/WizardHost.h"

#include "wizard/UiThreadCall.h"
#include "wizard/WorkerWait.h"

#include <QKeyEvent>
#include <QPushButton>

namespace wizard {

namespace {

// The top-left corner of frame 1003 in the host's client coordinates.
QPoint PageOrigin(const TemplateDialog& host) {
    const QWidget* frame = host.GetDlgItem(IDC_WIZ_FRAME);
    return frame ? frame->geometry().topLeft() : QPoint(0, 0);
}

// Back shows when index > 0, Next when index + 1 < count, Finish when index + 1 == count;
// each is otherwise hidden. Buttons are shown and hidden, never enabled or disabled.
void UpdateWizardButtons(TemplateDialog& host, int index, int count) {
    host.ShowDlgItem(IDC_WIZ_BACK, index > 0);
    host.ShowDlgItem(IDC_WIZ_NEXT, index + 1 < count);
    host.ShowDlgItem(IDC_WIZ_FINISH, index + 1 == count);
}

// Gives the focus to the page's first field in tab order that can take it, so that a
// user can type at once.
void FocusFirstField(WizardPage& page) {
    for (QWidget* widget = page.nextInFocusChain(); widget != &page;
         widget = widget->nextInFocusChain()) {
        if (page.isAncestorOf(widget) && widget->isEnabled() && widget->isVisibleTo(&page) &&
            (widget->focusPolicy() & Qt::TabFocus)) {
            widget->setFocus(Qt::TabFocusReason);
            return;
        }
    }
}

} // namespace

CWizardHost::CWizardHost(unsigned templateId, QWidget* parent)
    : TemplateDialog(templateId, parent) {}

CWizardHost::~CWizardHost() = default;

bool CWizardHost::OnInitDialog() {
    CreatePages();
    m_nCurPage = 0;
    UpdateButtons();
    for (const auto& page : m_pPages)
        page->installEventFilter(this);
    if (!m_pPages.empty())
        FocusFirstField(*m_pPages.front());
    OnClicked(IDC_WIZ_BACK, [this] { OnBack(); });
    OnClicked(IDC_WIZ_NEXT, [this] { OnNext(); });
    OnClicked(IDC_WIZ_FINISH, [this] { OnFinish(); });
    if (!m_pPages.empty())
        PostEnter();
    return true;
}

void CWizardHost::AddPage(std::unique_ptr<WizardPage> page) {
    page->Create(PageOrigin(*this));
    if (m_pPages.empty())
        page->Show();
    m_pPages.push_back(std::move(page));
}

void CWizardHost::UpdateButtons() {
    UpdateWizardButtons(*this, m_nCurPage, PageCount());
    const bool last = m_nCurPage + 1 == PageCount();
    GetDlgItemAs<QPushButton>(IDC_WIZ_NEXT)->setDefault(!last);
    GetDlgItemAs<QPushButton>(IDC_WIZ_FINISH)->setDefault(last);
}

void CWizardHost::OnNext() {
    // A click that a page's message box or long work lets through must not start a page
    // change inside this one.
    if (m_bNavigating || m_nBusy > 0 || m_nCurPage + 1 >= PageCount())
        return;
    m_bNavigating = true;
    const int from = m_nCurPage;
    if (CanAdvance(from) && m_pPages[from]->CanLeaveForward()) {
        MoveTo(from + 1);
        OnAdvanced(from);
    }
    m_bNavigating = false;
}

void CWizardHost::OnBack() {
    if (m_bNavigating || m_nBusy > 0 || m_nCurPage <= 0)
        return;
    m_bNavigating = true;
    MoveTo(m_nCurPage - 1);
    m_bNavigating = false;
}

void CWizardHost::MoveTo(int to) {
    WizardPage& current = *m_pPages[m_nCurPage];
    current.OnLeave();
    current.Hide();
    m_nCurPage = to;
    UpdateButtons();
    m_pPages[to]->Show();
    FocusFirstField(*m_pPages[to]);
    PostEnter();
}

void CWizardHost::PostEnter() {
    const unsigned entry = ++m_nEntry;
    // After the page is drawn, so work it starts there runs under a shown page.
    PostToThreadOf(this, [this, entry] {
        if (entry != m_nEntry)
            return;
        m_nEntered = entry;
        m_pPages[m_nCurPage]->OnEnter();
    });
}

bool CWizardHost::IsIdle() const {
    return m_nEntered == m_nEntry && m_nBusy == 0;
}

void CWizardHost::RunBusy(const std::function<void()>& fn) {
    if (m_nBusy++ == 0) {
        EnableDlgItem(IDC_WIZ_NEXT, false);
        EnableDlgItem(IDC_WIZ_BACK, false);
        setCursor(Qt::BusyCursor);
    }
    RunOnWorker(fn);
    if (--m_nBusy == 0) {
        unsetCursor();
        EnableDlgItem(IDC_WIZ_NEXT, true);
        EnableDlgItem(IDC_WIZ_BACK, true);
    }
}

bool CWizardHost::CanAdvance(int) {
    return true;
}

void CWizardHost::OnAdvanced(int) {}

void CWizardHost::OnCancel() {
    EndDialog(IDCANCEL);
}

void CWizardHost::OnFinish() {
    EndDialog(IDOK);
}

void CWizardHost::reject() {
    OnCancel();
}

bool CWizardHost::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::KeyPress)
        return TemplateDialog::eventFilter(watched, event);
    const auto* key = static_cast<QKeyEvent*>(event);
    const bool enter = key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter;
    if (!enter || (key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
        return TemplateDialog::eventFilter(watched, event);
    // One press, one button: the click may change which button is the default.
    for (const int id : {IDC_WIZ_NEXT, IDC_WIZ_FINISH}) {
        auto* button = GetDlgItemAs<QPushButton>(id);
        if (button->isDefault() && button->isVisible() && button->isEnabled()) {
            button->click();
            break;
        }
    }
    return true;
}

} // namespace wizard
