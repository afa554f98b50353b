#pragma once

#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/ComboBox.h"
#include "wizard/WizardHost.h"
#include "wizard/WizardPage.h"

#include <functional>
#include <optional>

namespace odbcrun {

// The first page: the server, typed or picked from the browsed list, the authentication
// and the login timeout. Next connects on a worker under a busy bar, so the wizard keeps
// repainting and Cancel gives the attempt up at once; the open connection is the page's
// result, and the server, login (never the password) and timeout go into the load's
// connection settings.
class COdbcRunPageLogin : public wizard::WizardPage {
    Q_OBJECT
public:
    COdbcRunPageLogin(wizard::CWizardHost* host, ServerConnection& connection,
                      odbcrun::ConnectionSettings& settings);

    bool CanLeaveForward() override;

    // A connect is going on.
    bool IsConnecting() const { return m_bConnecting; }
    // Gives the connect going on up; the page stays, saying so.
    void AbandonConnect();

    void UpdateAuthControls();
    void OnAuthModeClicked();
    void OnDropdownServer();

    wizard::ComboBox* m_comboServer = nullptr;

protected:
    bool OnInitDialog() override;

private:
    // Runs connect on a worker while the page shows that it connects to server; its result,
    // or nullopt when the user gave it up.
    std::optional<int> ConnectBusy(const QString& server, const std::function<int()>& connect);
    void ShowConnecting(const QString& status, bool busy);

    wizard::CWizardHost& m_host;
    ServerConnection& m_connection;
    bool m_bConnecting = false;
    bool m_bAbandoned = false;
    odbcrun::ConnectionSettings& m_settings;
};

} // namespace odbcrun
