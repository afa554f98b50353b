#pragma once

#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/ComboBox.h"
#include "wizard/WizardPage.h"

namespace odbcrun {

// The second page: an existing database of the connected server, or a new one created
// here. Leaving it with Next makes the choice the connection's current database and the
// load's database choice.
class COdbcRunPageDatabase : public wizard::WizardPage {
    Q_OBJECT
public:
    COdbcRunPageDatabase(QWidget* hostWnd, ServerConnection& connection,
                         odbcrun::DatabaseChoice& choice);

    // Each time the page becomes current, the list is read from the server again.
    void OnEnter() override;
    bool CanLeaveForward() override;

    void UpdateModeControls();
    void OnModeClicked();
    void OnBrowseDataFile();
    void OnBrowseLogFile();
    void OnRefresh();

    wizard::ComboBox* m_comboDatabase = nullptr;

protected:
    bool OnInitDialog() override;

private:
    bool CreateDatabase(const QString& name);
    bool UseDatabase(const QString& name);
    void BrowseFile(int editId, const QString& defaultExt, const QString& filter);

    ServerConnection& m_connection;
    // The database chosen when the page was last left with Next.
    odbcrun::DatabaseChoice& m_choice;
};

} // namespace odbcrun
