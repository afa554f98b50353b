#pragma once

#include "wizard/TemplateDialog.h"
#include "wizard/WizardPage.h"

#include <functional>
#include <memory>
#include <vector>

namespace wizard {

// Ids of the host dialog's buttons and of the frame that marks where pages go.
inline constexpr int IDC_WIZ_FINISH = 1000;
inline constexpr int IDC_WIZ_NEXT = 1001;
inline constexpr int IDC_WIZ_BACK = 1002;
inline constexpr int IDC_WIZ_FRAME = 1003;

// The wizard's main window: its pages in wizard order, one shown at a time, and the page
// protocol of WizardPage.h. A program's host adds its pages, texts and the rules of its
// own buttons; moving between pages, the default button, the locks and the keys are here.
class CWizardHost : public TemplateDialog {
    Q_OBJECT
public:
    CWizardHost(unsigned templateId, QWidget* parent);
    ~CWizardHost() override;

    // Next: asks the host (CanAdvance), then the current page (CanLeaveForward), while the
    // page is shown; on yes moves to the following page. A refusal changes nothing.
    // Ignored while a page change or long work is going on, and on the last page.
    void OnNext();
    // Back: moves to the page before; no one is asked. Ignored as Next is.
    void OnBack();

    // Runs fn on a worker thread and returns when it has ended. Meanwhile this thread
    // keeps dispatching (the wizard repaints, Cancel answers, the worker's calls onto this
    // thread are served), Back and Next are disabled and the window shows a busy cursor.
    void RunBusy(const std::function<void()>& fn);

    // No page waits for its OnEnter and no long work runs.
    bool IsIdle() const;
    // Long work runs (RunBusy).
    bool IsBusy() const { return m_nBusy > 0; }
    int PageCount() const { return static_cast<int>(m_pPages.size()); }

    // The Cancel button, Escape on the host's own buttons and the close box.
    void reject() override;

    std::vector<std::unique_ptr<WizardPage>> m_pPages;
    int m_nCurPage = 0;

protected:
    // Creates the pages, shows the first, sets up the buttons and the keys. A host that
    // overrides it calls it after its own set-up.
    bool OnInitDialog() override;
    // Adds every page in wizard order with AddPage.
    virtual void CreatePages() = 0;
    // Creates page at the frame and appends it; the first page is shown at once.
    void AddPage(std::unique_ptr<WizardPage> page);

    // A question of the host's own before the current page is asked on Next.
    virtual bool CanAdvance(int page);
    // The wizard has moved on from page to page + 1; the new page's OnEnter is to come.
    virtual void OnAdvanced(int page);
    // Cancel, however reached. The base ends the dialog with IDCANCEL.
    virtual void OnCancel();
    // Finish. The base ends the dialog with IDOK.
    virtual void OnFinish();

    // Enter that no control of a page took presses the one default button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // Shows the buttons for the current page and makes Next the default, or Finish on
    // the last page.
    void UpdateButtons();
    // Leaves the current page for page `to`: OnLeave, hide, show, focus, posted OnEnter.
    void MoveTo(int to);
    void PostEnter();

    // Next or Back is being carried out; a page's message box keeps the loop running.
    bool m_bNavigating = false;
    int m_nBusy = 0;
    // Counts page changes; a posted OnEnter runs only if no change came after it.
    unsigned m_nEntry = 0;
    unsigned m_nEntered = 0;
};

} // namespace wizard
