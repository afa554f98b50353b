#include "wizard/WizardHost.h"

QPoint PageOrigin(const TemplateDialog& host) {
    const QWidget* frame = host.GetDlgItem(IDC_WIZ_FRAME);
    return frame ? frame->geometry().topLeft() : QPoint(0, 0);
}

void UpdateWizardButtons(TemplateDialog& host, int index, int count) {
    host.ShowDlgItem(IDC_WIZ_BACK, index > 0);
    host.ShowDlgItem(IDC_WIZ_NEXT, index + 1 < count);
    host.ShowDlgItem(IDC_WIZ_FINISH, index + 1 == count);
}

bool HandleNavigationLock(TemplateDialog& host, unsigned id) {
    if (id != ID_RUN_STARTED && id != ID_RUN_FINISHED)
        return false;
    const bool enable = id == ID_RUN_FINISHED;
    host.EnableDlgItem(IDC_WIZ_NEXT, enable);
    host.EnableDlgItem(IDC_WIZ_BACK, enable);
    return true;
}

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
