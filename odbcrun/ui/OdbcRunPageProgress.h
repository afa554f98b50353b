#pragma once

#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/run/RunView.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/WizardHost.h"

#include <QProgressBar>
#include <QTreeWidget>
#include <string>
#include <vector>

namespace odbcrun {

// The last page. Entering it runs the prepared load as the host's busy work, on a worker
// thread (and, while data entries load at the same time, on one more thread per connection
// beside the first), while this thread keeps its event loop going: the wizard repaints,
// Cancel answers, and every call the run makes on this view, one at a time, is carried out
// here while the thread that made it waits. The load's journal is then ended, and what its
// preparation and end tell (a journal that could not be made or finished, a resumed script that
// splits elsewhere) follows the entries' rows.
class COdbcRunPageProgress : public wizard::WizardPage, public RunView {
    Q_OBJECT
public:
    COdbcRunPageProgress(wizard::CWizardHost* host, ServerConnection& connection,
                         const odbcrun::LoadPlan& plan, odbcrun::PreparedLoad& load);

    // Runs all entries and returns when the run has ended.
    void OnEnter() override;

    // The run's view, called from the run's threads one call at a time. The host locks its
    // navigation for the whole of the busy work, so the run's start and end add nothing.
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
    // One row each, after the entries' rows.
    void ShowNotes(const std::vector<std::string>& notes);

    wizard::CWizardHost& m_host;
    ServerConnection& m_connection;
    const odbcrun::LoadPlan& m_plan;
    odbcrun::PreparedLoad& m_load;
};

} // namespace odbcrun
