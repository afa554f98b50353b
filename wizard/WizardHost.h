#pragma once

#include "wizard/TemplateDialog.h"
#include "wizard/WizardPage.h"

#include <QPoint>

// The host's side of the page protocol. A host keeps its pages in an array in wizard
// order with the index of the current one, and calls these.

// Ids of the host dialog's buttons and of the frame that marks where pages go.
inline constexpr int IDC_WIZ_FINISH = 1000;
inline constexpr int IDC_WIZ_NEXT = 1001;
inline constexpr int IDC_WIZ_BACK = 1002;
inline constexpr int IDC_WIZ_FRAME = 1003;

// Commands a page sends its host around a run: Back and Next are locked, then freed.
inline constexpr unsigned ID_RUN_STARTED = 998;
inline constexpr unsigned ID_RUN_FINISHED = 999;

// The top-left corner of frame 1003 in the host's client coordinates.
QPoint PageOrigin(const TemplateDialog& host);

// Back shows when index > 0, Next when index + 1 < count, Finish when index + 1 == count;
// each is otherwise hidden. Buttons are shown and hidden, never enabled or disabled.
void UpdateWizardButtons(TemplateDialog& host, int index, int count);

// ID_RUN_STARTED disables Next and Back, ID_RUN_FINISHED enables them; visibility is left
// alone. True when id was one of the two.
bool HandleNavigationLock(TemplateDialog& host, unsigned id);

// Next: hides the current page and asks it; on yes shows the following page, on no shows
// the same page again. Returns the new index.
template <class Pages> int WizardNext(const Pages& pages, int index) {
    WizardPage& current = *pages[index];
    current.Hide();
    if (!current.OnNext()) {
        current.Show();
        return index;
    }
    ++index;
    pages[index]->Show();
    return index;
}

// Gives the focus to the page's first field in tab order that can take it, so that a
// user can type at once.
void FocusFirstField(WizardPage& page);

// Back: hides the current page and shows the one before it; no page is asked.
template <class Pages> int WizardBack(const Pages& pages, int index) {
    pages[index]->Hide();
    --index;
    pages[index]->Show();
    return index;
}
