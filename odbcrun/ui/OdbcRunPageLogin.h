#pragma once

#include "odbcrun/core/LoadPlan.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/ComboBox.h"
#include "wizard/WizardPage.h"

namespace odbcrun {

// The first page: the server, typed or picked from the browsed list, and the
// authentication. Next connects; the open connection is the page's result, and the
// server and login (never the password) go into the load's connection settings.
class COdbcRunPageLogin : public wizard::WizardPage {
    Q_OBJECT
public:
    COdbcRunPageLogin(QWidget* hostWnd, ServerConnection& connection,
                      odbcrun::ConnectionSettings& settings);

    bool CanLeaveForward() override;

    void UpdateAuthControls();
    void OnAuthModeClicked();
    void OnDropdownServer();

    wizard::ComboBox* m_comboServer = nullptr;

protected:
    bool OnInitDialog() override;

private:
    ServerConnection& m_connection;
    odbcrun::ConnectionSettings& m_settings;
};

} // namespace odbcrun
