#pragma once

#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/LoadSession.h"
#include "plusrun/sys/SyncedSessionLog.h"
#include "wizard/WizardHost.h"

#include <QIcon>
#include <QString>
#include <memory>
#include <optional>

namespace plusrun {

class CplusrunApp;
class DiagnosticsView;
class SqlPlusRunner;

// The wizard host "Oracle Database Creation Wizard": its three pages (connection, script
// list, diagnostics), its texts, icon, About and Help, and what Cancel and Finish do. The
// load itself is a plusrun::LoadSession, of which the wizard is a view: the connection page
// runs the test as it is left, the diagnostics page the rest of the load as it is entered.
// It owns the session log.
class CplusrunDlg : public wizard::CWizardHost {
    Q_OBJECT
public:
    explicit CplusrunDlg(CplusrunApp& app);
    ~CplusrunDlg() override;

    plusrun::LoadSession& Session() { return *m_pSession; }
    DiagnosticsView& View() { return *m_pView; }
    CplusrunApp& App() { return m_app; }

    // Before the first connection test: the offer to take up a stopped load, then the
    // session log. False when the log can't be opened; the wizard has then ended.
    bool OpenLoad();
    // Says once that the session log failed to take a write.
    void ShowLogWriteFailure();
    // After a connection test: ends the wizard when Cancel or the close box asked for it
    // meanwhile; true then. After the run, a stop asked for leaves its end on the screen
    // until the user closes the wizard.
    bool EndIfAsked();
    // The run has ended and its end rows are shown: only Finish is left.
    void ShowRunEnded();

    // The dialog ends with result, but not in the middle of a run or a connection test: it
    // ends once the script in progress has run to its end.
    void done(int result) override;
    // A dialog ended while it initialised is never shown.
    int exec() override;

    QIcon m_hIcon;

protected:
    bool OnInitDialog() override;
    void CreatePages() override;
    // Outside a connection test or a run, Cancel closes the wizard at once; during one it
    // asks whether to stop after the script in progress.
    void OnCancel() override;

private:
    // The client folder and executable; without one the wizard ends before it is shown.
    void FindClient();
    // A session log whose last load stopped, into the database and as the user the logon
    // names now, is offered to be taken up at the script it stopped at, which then runs as
    // the connection test. Asked once.
    void OfferToResume();
    // Batch files COMMIT_ALL.bat calls that can't be read leave out their scripts: the load
    // goes on only when the user says so; otherwise the wizard ends before it is shown.
    void AskAboutUnreadBatchFiles();
    // Ends the dialog now; a load that was started and not run to its end leaves its end
    // line in the session log.
    void EndNow(int result);

    void OnAbout();

    CplusrunApp& m_app;
    SyncedSessionLog m_log;
    DiskFolders m_folders;
    std::unique_ptr<DiagnosticsView> m_pView;
    std::unique_ptr<SqlPlusRunner> m_pRunner;
    std::unique_ptr<plusrun::LoadSession> m_pSession;
    // The offer to take up the load recorded in the session log was made or passed over: it
    // comes at the first connection test, before the log is opened (which empties it).
    bool m_bResumeAsked = false;
    // The user answered yes to stopping after the script in progress.
    bool m_bStopAsked = false;
    bool m_bLogFailureShown = false;
    // The result the dialog was ended with while it couldn't end yet; 0 for none.
    int m_nPendingEnd = 0;
};

} // namespace plusrun
