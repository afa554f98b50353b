#pragma once

#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/RunView.h"
#include "odbcrun/core/ScriptList.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/WizardHost.h"

#include <QProgressBar>
#include <QTreeWidget>

// The last page. Entering it runs every entry of the list as the host's busy work, on one
// worker thread, while this thread keeps its event loop going: the wizard repaints, Cancel
// answers, and every call the run makes on this view is carried out here while the worker
// waits for it.
class COdbcRunPageProgress : public WizardPage, public RunView {
    Q_OBJECT
public:
    COdbcRunPageProgress(wizard::CWizardHost* host, ServerConnection& connection,
                         const ScriptList& scripts);

    // Runs all entries and returns when the run has ended.
    void OnEnter() override;

    // The run's view, called from the worker thread. The host locks its navigation for
    // the whole of the busy work, so the run's start and end add nothing.
    void RunStarted() override {}
    void RunFinished() override {}
    void DeleteAllRows() override;
    void InsertRow(int row, const std::u16string& message) override;
    void SetRow(int row, const std::u16string& message, const std::u16string& done,
                const std::u16string& errors) override;
    void SetFileProgress(int percent) override;
    void SetTotalProgress(int percent) override;
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override;
    StatementErrorAnswer AskStatementError(std::u16string& statement,
                                           const std::u16string& errorMessage) override;

    // The last run's totals, once a run has ended.
    bool m_bHaveRun = false;
    RunTotals m_lastRun;

    QProgressBar* m_progressFile = nullptr;
    QProgressBar* m_progressTotal = nullptr;
    QTreeWidget* m_listDiagnostics = nullptr;

protected:
    bool OnInitDialog() override;

private:
    // Says on the page how the run ended and where its failures were logged; a lost
    // connection is also told in a message.
    void ShowRunEnd(const RunTotals& totals);

    wizard::CWizardHost& m_host;
    ServerConnection& m_connection;
    const ScriptList& m_scripts;
};
