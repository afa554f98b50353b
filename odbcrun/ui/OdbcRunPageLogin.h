#pragma once

#include "odbcrun/ui/ServerConnection.h"
#include "wizard/ComboBox.h"
#include "wizard/WizardPage.h"

// The first page: the server, typed or picked from the browsed list, and the
// authentication. Next connects; the open connection is the page's only result.
class COdbcRunPageLogin : public WizardPage {
    Q_OBJECT
public:
    COdbcRunPageLogin(QWidget* hostWnd, ServerConnection& connection);

    bool CanLeaveForward() override;

    void UpdateAuthControls();
    void OnAuthModeClicked();
    void OnDropdownServer();

    ComboBox* m_comboServer = nullptr;

protected:
    bool OnInitDialog() override;

private:
    ServerConnection& m_connection;
};
