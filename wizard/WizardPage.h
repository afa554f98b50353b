#pragma once

// The wizard-page library: a host dialog with Back, Next, Finish and a cancel button shows
// one page at a time from a stack of pages, asks a page before moving on, and locks its
// navigation while long work runs.
//
// How a program uses it:
//  1. Each dialog has a template (DialogTemplate.h): a table of controls with ids, kinds,
//     texts and positions in dialog units. The dialog class adds its template with
//     AddDialogTemplate (in its constructor, say) and reads and writes its controls by id
//     (TemplateDialog: GetDlgItem, GetDlgItemText, IsDlgButtonChecked, OnClicked ...).
//  2. A page derives from WizardPage, takes its template id and the host, and builds its
//     controls' handlers in OnInitDialog. It takes part in moving through three calls:
//     OnEnter when it has become the current page (posted, so the page is drawn first:
//     a page may start long work there), CanLeaveForward when the user presses Next on it
//     (asked while it is still visible; false: it has shown its own message and nothing
//     changes), and OnLeave just before it is hidden, by Next or Back.
//  3. The host derives from wizard::CWizardHost (WizardHost.h); its template holds the
//     buttons Finish (1000), Next (1001), Back (1002), its cancel button and a hidden
//     frame 1003 where pages go. It adds its pages in wizard order in CreatePages, may
//     answer CanAdvance for questions of its own before a page is asked, and decides in
//     OnCancel and OnFinish what those do. Enter in a page presses the one default
//     button; Escape on the host's buttons and the close box reach OnCancel.
//  4. Long work goes through the host's RunBusy: it runs on a worker thread while the
//     user-interface thread keeps dispatching, with Back and Next locked meanwhile.
//  5. Message boxes go through ShowMessage (MessageService.h) and file dialogs through
//     FileDialogs() (FileDialogService.h), so tests can replace both. A worker thread
//     reaches the user-interface thread with CallOnUiThread (UiThreadCall.h).

#include "wizard/TemplateDialog.h"

#include <QPoint>

namespace wizard {

class WizardPage : public TemplateDialog {
    Q_OBJECT
public:
    // The page becomes a child window of hostWnd, hidden until shown.
    WizardPage(unsigned templateId, QWidget* hostWnd);

    // Builds the page from its template (which runs its OnInitDialog) and moves it to
    // topLeft in the host's client coordinates. A missing template is reported in a
    // message box; the page is still placed and the result is true.
    bool Create(QPoint topLeft);

    void Show();
    void Hide();

    // The page has become the current one and is shown; called from the event loop.
    virtual void OnEnter() {}
    // Asked while the page is visible when the user presses Next: true lets the wizard
    // move on; false keeps everything as it is.
    virtual bool CanLeaveForward() { return true; }
    // The page stops being the current one (Next or Back); it is still visible.
    virtual void OnLeave() {}

    // Enter and Escape inside a page close neither the page nor the wizard.
    void accept() override;
    void reject() override;

    unsigned m_nTemplateID;
    QWidget* m_pHostWnd;
};

} // namespace wizard
