#pragma once

#include "plusrun/core/ConnectionTest.h"
#include "plusrun/core/RunTally.h"
#include "wizard/TemplateDialog.h"
#include "wizard/WizardPage.h"

#include <QIcon>
#include <array>
#include <memory>
#include <optional>
#include <string>
#include <vector>

class CplusrunApp;
class DiagnosticsView;
class SessionLog;

// The wizard host "Oracle Database Creation Wizard": its three pages, the choice of the
// SQL*Plus executable, the connection test on leaving the connection page (the first
// script, run for real), and the script run on reaching the diagnostics page. It owns the
// session log.
class CplusrunDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit CplusrunDlg(CplusrunApp& app);
    ~CplusrunDlg() override;

    // Back shows past the first page, Next before the last, Finish on the last.
    void UpdateButtons();
    // Creates the session log, or adds to it with bAppend; false when it can't be opened.
    bool OpenLogFile(bool bAppend = false);
    // The script run: the second to the last script on a worker, while this thread keeps
    // the wizard answering; returns when the run has ended and its end rows are shown.
    void RunScripts();

    // The dialog ends with result, but not in the middle of a run or a connection test: it
    // ends once the script in progress has run to its end.
    void done(int result) override;
    // A dialog ended while it initialised is never shown.
    int exec() override;

    QIcon m_hIcon;
    std::array<std::unique_ptr<WizardPage>, 3> m_pPages;
    int m_nCurPage = 0;
    std::unique_ptr<SessionLog> m_pLogFile;
    // OS authentication chosen on the connection page.
    bool m_bOsAuth = false;
    // What became of each script that ran: the connection test's, then the run's.
    std::vector<ScriptTally> m_tallies;
    // The logon of the passed connection test, while it holds.
    std::optional<TestedLogon> m_testedLogon;
    // The whole script list; the load starts at m_nFirst, past the scripts the user chose
    // to skip after a stopped load.
    std::vector<std::string> m_allScripts;
    std::size_t m_nFirst = 0;

    // How long the end row stays in view when the user stopped the run.
    static constexpr int kEndShownMs = 1000;

protected:
    bool OnInitDialog() override;
    // Enter in a page presses the wizard's default button.
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // The client folder and executable; without one the dialog ends.
    void FindClient();
    // The connection test; true lets the wizard leave the connection page. The first
    // script runs on a worker while this thread keeps the wizard answering.
    bool TestConnection();
    // Ends the dialog when Cancel or the close box asked for it while a script ran.
    void EndIfAsked();
    // Ends the dialog now; a load that was started and not run to its end leaves its end
    // line in the session log.
    void EndNow(int result);
    // The lines that say how the load ended, to the session log.
    void LogRunEnd(const std::vector<std::string>& lines);
    // Before the log is first opened: a session log whose last load stopped is offered to
    // be taken up at the script it stopped at, which then runs as the connection test.
    void OfferToResume();
    // Says once that the session log failed to take a write.
    void ShowLogWriteFailure();
    // The first field of the current page takes the focus.
    void FocusFirstField();

    void OnBnClickedFinish();
    void OnBnClickedNext();
    void OnBnClickedBack();
    void OnBnClickedCancel();
    void OnBnClickedHelp();
    void OnAbout();

    CplusrunApp& m_app;
    std::unique_ptr<DiagnosticsView> m_pView;
    bool m_bInitialising = false;
    bool m_bTesting = false;
    bool m_bRunning = false;
    // The user answered yes to stopping after the script in progress.
    bool m_bStopAsked = false;
    // The run's end is in the log.
    bool m_bRunEnded = false;
    bool m_bLogFailureShown = false;
    // Where the load recorded in the session log stopped, found as the wizard starts.
    std::optional<std::size_t> m_nStopPoint;
    // The result the dialog was ended with while it couldn't end yet; 0 for none.
    int m_nPendingEnd = 0;
};
