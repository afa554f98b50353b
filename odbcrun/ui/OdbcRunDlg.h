#pragma once

#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/sys/JournalFile.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/WizardHost.h"

#include <QIcon>
#include <optional>
#include <string>

namespace odbcrun {

// The wizard's main window: the four pages (connection, database, script list, progress)
// one at a time with Back, Next, Finish and Cancel. Cancel and Finish follow g_nRunState:
// they close the wizard outside a run and ask to break a run that goes on. A second run
// against the same database is asked for first. The host owns the load: its plan, which
// the pages fill as they are left, and the load prepared from it for the next run.
class COdbcRunDlg : public wizard::CWizardHost {
    Q_OBJECT
public:
    explicit COdbcRunDlg(const ScriptList& scripts,
                         ServerConnection& connection = TheServerConnection(),
                         QWidget* parent = nullptr);
    ~COdbcRunDlg() override;

    // The load as the pages have chosen it so far.
    const odbcrun::LoadPlan& Plan() const { return m_plan; }

    QIcon m_hIcon;

protected:
    bool OnInitDialog() override;
    void CreatePages() override;
    // Before a second run against the same database: the user must say so.
    bool CanAdvance(int page) override;
    void OnAdvanced(int page) override;
    // During a run both ask to break it, so that the loading never goes on unseen behind
    // a closed wizard.
    void OnCancel() override;
    void OnFinish() override;

private:
    // "Do you wish to break execution?"; Yes requests a stop of the run going on.
    void AskToBreakRun();
    // The page that leads to the run.
    bool IsBeforeRun(int page) const { return page + 2 == PageCount(); }

    ServerConnection& m_connection;
    odbcrun::LoadPlan m_plan;
    odbcrun::PreparedLoad m_load;
    odbcrun::FileJournalStore m_journals;
    // The database the last run started on.
    std::optional<std::u16string> m_strRunDatabase;
};

} // namespace odbcrun
