#pragma once

#include "odbcrun/core/ExecutionRun.h"
#include "odbcrun/core/RunView.h"
#include "odbcrun/core/ScriptList.h"
#include "wizard/WizardPage.h"

#include <QProgressBar>
#include <QTreeWidget>

class Connection;

// The last page. Showing it runs every entry of the list on one worker thread, while this
// thread keeps its event loop going: the wizard repaints, Cancel answers, and every call
// the run makes on this view is carried out here while the worker waits for it.
class COdbcRunPageProgress : public WizardPage, public RunView {
    Q_OBJECT
public:
    COdbcRunPageProgress(QWidget* hostWnd, Connection& connection, const ScriptList& scripts);

    // Shows the page, runs all entries and returns when the run has ended.
    void Show() override;
    // There is no page after this one.
    bool OnNext() override;

    // The run's view, called from the worker thread.
    void RunStarted() override;
    void RunFinished() override;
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

    Connection& m_connection;
    const ScriptList& m_scripts;
};
