/*
 * Builds a wizard page as a hidden child dialog of the host, places it where the host's frame
 * begins, and stops Enter and Escape from closing it.
 */
#include "wizard/WizardPage.h"

#include "wizard/MessageService.h"

namespace wizard {

WizardPage::WizardPage(unsigned templateId, QWidget* hostWnd)
    : TemplateDialog(templateId, hostWnd, true), m_nTemplateID(templateId), m_pHostWnd(hostWnd) {
    // Every page starts hidden; AddPage shows only the first, and MoveTo shows the others.
    hide();
}

bool WizardPage::Create(QPoint topLeft) {
    if (!CreateFromTemplate()) {
        ShowMessage(
            this,
            QStringLiteral("WizardPage::Create fail, ID=%1!").arg(static_cast<int>(m_nTemplateID)),
            QStringLiteral("Wizard Page"), MessageIcon::Stop, MessageButtons::OkHelp);
    }
    move(topLeft);
    return true;
}

void WizardPage::Show() {
    show();
}

void WizardPage::Hide() {
    hide();
}

// QDialog's own accept would hide the page, so it does nothing; the host's event filter handles
// Enter instead.
void WizardPage::accept() {}

void WizardPage::reject() {}

} // namespace wizard
