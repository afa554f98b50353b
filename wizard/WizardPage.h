#pragma once

// The wizard-page library: a host dialog with Back, Next, Finish and a cancel button shows
// one page at a time from a stack of pages, asks a page before moving on, and locks its
// navigation while a page runs something.
//
// How a program uses it:
//  1. Each dialog has a template (DialogTemplate.h): a table of controls with ids, kinds,
//     texts and positions in dialog units. The dialog class adds its template with
//     AddDialogTemplate (in its constructor, say) and reads and writes its controls by id
//     (TemplateDialog: GetDlgItem, GetDlgItemText, IsDlgButtonChecked, OnClicked ...).
//  2. A page derives from WizardPage, takes its template id and the host, builds its
//     controls' handlers in OnInitDialog, answers OnNext (true: go on; false: it has shown
//     its own message and stays), and may extend Show to do work each time it becomes
//     current (call WizardPage::Show first).
//  3. The host derives from TemplateDialog; its template holds the buttons Finish (1000),
//     Next (1001), Back (1002), its cancel button and a hidden frame 1003 where pages go
//     (WizardHost.h). In OnInitDialog it constructs each page and calls
//     page->Create(PageOrigin(*this)), calling Show on the first one only, then sets its
//     index to 0 and calls UpdateWizardButtons. Its Next and Back handlers call WizardNext
//     and WizardBack, then UpdateWizardButtons; its OnCommand passes the commands to
//     HandleNavigationLock.
//  4. A page locks Back and Next during a run with SendCommandToHost(ID_RUN_STARTED) and
//     frees them with ID_RUN_FINISHED; it may call it from a worker thread.
//  5. Message boxes go through ShowMessage (MessageService.h) and file dialogs through
//     FileDialogs() (FileDialogService.h), so tests can replace both. A worker thread
//     reaches the user-interface thread with CallOnUiThread (UiThreadCall.h).

#include "wizard/TemplateDialog.h"

#include <QPoint>

class WizardPage : public TemplateDialog {
    Q_OBJECT
public:
    // The page becomes a child window of hostWnd, hidden until shown.
    WizardPage(unsigned templateId, QWidget* hostWnd);

    // Builds the page from its template (which runs its OnInitDialog) and moves it to
    // topLeft in the host's client coordinates. A missing template is reported in a
    // message box; the page is still placed and the result is true.
    bool Create(QPoint topLeft);

    virtual void Show();
    virtual void Hide();
    // Asked when the user presses Next on this page: true lets the wizard move on.
    virtual bool OnNext() = 0;

    // Enter and Escape inside a page close neither the page nor the wizard.
    void accept() override;
    void reject() override;

    // Sends a command to the host and waits until the host has handled it, also when
    // called from another thread.
    void SendCommandToHost(unsigned id);

    unsigned m_nTemplateID;
    QWidget* m_pHostWnd;
};
