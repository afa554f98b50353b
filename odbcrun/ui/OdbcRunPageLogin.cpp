/*
 * The login page takes a server name, trusted or login authentication, and a login timeout.
 * Leaving forward checks the fields, sets the timeout on the connection and connects through
 * ConnectBusy. ConnectBusy runs the connect under the host's RunBusy while a status line and a
 * moving bar are shown. A Cancel during that wait reaches AbandonConnect, which marks the attempt
 * abandoned and tells the connection to give up. ConnectBusy then returns no result and the page
 * stays. The settings are written only after a connect that returns 0.
 */
#include "odbcrun/ui/OdbcRunPageLogin.h"

#include "odbcrun/core/server/ScreenText.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "wizard/MessageService.h"

#include <QProgressBar>
#include <optional>
#include <string>
#include <vector>

namespace odbcrun {

namespace {

constexpr wizard::ControlSpec kControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     " Welcome to Greywater. This utility will load recovered data into an existing or newly "
     "created database.",
     7, 7, 286, 18},
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "Enter or select the name of SQL Server to load recovered data into", 7, 29, 286, 8},
    {IDC_COMBO_SERVER, wizard::ControlKind::ComboBox, "", 23, 40, 270, 143, wizard::CS_SORTED},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Authentication", 9, 68, 79, 8},
    {IDC_RADIO_TRUSTED, wizard::ControlKind::RadioButton,
     "&Windows authentication (trusted connection)", 22, 82, 196, 10},
    {IDC_RADIO_LOGIN, wizard::ControlKind::RadioButton, "SQL Server &authentication", 22, 99, 116,
     10},
    {IDC_STATIC_USER, wizard::ControlKind::Label, "&User name : ", 37, 114, 45, 8,
     wizard::CS_RIGHT},
    {IDC_EDIT_USER, wizard::ControlKind::Edit, "", 87, 111, 130, 14},
    {IDC_STATIC_PASSWORD, wizard::ControlKind::Label, "&Password : ", 37, 131, 45, 8,
     wizard::CS_RIGHT},
    {IDC_EDIT_PASSWORD, wizard::ControlKind::Edit, "", 87, 128, 130, 14, wizard::CS_PASSWORD},
    {IDC_STATIC_TIMEOUT, wizard::ControlKind::Label, "Login &timeout (seconds) :", 9, 152, 120, 8},
    {IDC_EDIT_TIMEOUT, wizard::ControlKind::Edit, "", 133, 149, 30, 14},
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "Important: before pressing Next make sure the selected server is running.", 7, 171, 286, 8},
    // What Next is doing, while it connects.
    {IDC_STATIC_CONNECTING, wizard::ControlKind::Label, "", 7, 186, 286, 8},
    {IDC_PROGRESS_CONNECT, wizard::ControlKind::ProgressBar, "", 7, 197, 286, 9, wizard::CS_HIDDEN},
};

constexpr wizard::DialogTemplate kTemplate{IDD_PAGE_LOGIN, 300, 212, "Arial", 8, "", kControls};

const QString kWarning = QStringLiteral("Warning!");

} // namespace

COdbcRunPageLogin::COdbcRunPageLogin(wizard::CWizardHost* host, ServerConnection& connection,
                                     odbcrun::ConnectionSettings& settings)
    : wizard::WizardPage(IDD_PAGE_LOGIN, host), m_host(*host), m_connection(connection),
      m_settings(settings) {
    wizard::AddDialogTemplate(kTemplate);
}

bool COdbcRunPageLogin::OnInitDialog() {
    m_comboServer = GetDlgItemAs<wizard::ComboBox>(IDC_COMBO_SERVER);
    // The server defaults to localhost; the timeout field starts from the value already in the
    // settings.
    m_comboServer->setEditText(QStringLiteral("localhost"));
    CheckDlgButton(IDC_RADIO_TRUSTED, true);
    SetDlgItemText(IDC_EDIT_TIMEOUT, QString::number(m_settings.m_nLoginTimeout));
    // No range: a bar that moves to and fro, for an attempt of unknown length.
    GetDlgItemAs<QProgressBar>(IDC_PROGRESS_CONNECT)->setRange(0, 0);
    UpdateAuthControls();
    OnClicked(IDC_RADIO_TRUSTED, [this] { OnAuthModeClicked(); });
    OnClicked(IDC_RADIO_LOGIN, [this] { OnAuthModeClicked(); });
    connect(m_comboServer, &wizard::ComboBox::dropDown, this, [this] { OnDropdownServer(); });
    return true;
}

void COdbcRunPageLogin::UpdateAuthControls() {
    // User and password controls are enabled only for login authentication.
    const bool login = !IsDlgButtonChecked(IDC_RADIO_TRUSTED);
    for (const int id : {IDC_EDIT_USER, IDC_EDIT_PASSWORD, IDC_STATIC_USER, IDC_STATIC_PASSWORD})
        EnableDlgItem(id, login);
}

void COdbcRunPageLogin::OnAuthModeClicked() {
    UpdateAuthControls();
}

void COdbcRunPageLogin::OnDropdownServer() {
    // Once the list holds names it is kept; while the browse finds nothing, every drop-down
    // tries again.
    if (m_comboServer->count() != 0)
        return;
    std::vector<std::u16string> servers;
    m_connection.GetServers(servers);
    for (const std::u16string& server : servers)
        m_comboServer->AddString(QString::fromStdU16String(server));
}

bool COdbcRunPageLogin::CanLeaveForward() {
    const QString server = GetDlgItemText(IDC_COMBO_SERVER);
    // The server name is taken as typed, without trimming, so only an entirely empty field is
    // refused.
    if (server.isEmpty()) {
        wizard::ShowMessage(this, QStringLiteral("You must enter Server name!"), kWarning,
                            wizard::MessageIcon::Stop);
        return false;
    }
    bool isNumber = false;
    // Surrounding blanks are trimmed first; empty or non-numeric text fails the check, while 0 is
    // accepted.
    const unsigned long timeout = GetDlgItemText(IDC_EDIT_TIMEOUT).trimmed().toULong(&isNumber);
    if (!isNumber) {
        wizard::ShowMessage(this,
                            QStringLiteral("The login timeout must be a whole number of seconds "
                                           "(0 waits as long as the server takes)!"),
                            kWarning, wizard::MessageIcon::Stop);
        GetDlgItem(IDC_EDIT_TIMEOUT)->setFocus();
        return false;
    }
    // Set before either connect, so both modes use the new timeout, even when the connect then
    // fails.
    m_connection.SetLoginTimeout(timeout);
    std::optional<int> rc;
    // Stays empty for a trusted connection, so in that mode the stored login is cleared.
    std::optional<std::u16string> login;
    if (IsDlgButtonChecked(IDC_RADIO_TRUSTED)) {
        rc = ConnectBusy(server,
                         [&] { return m_connection.ConnectTrusted(server.toStdU16String()); });
    } else {
        const QString user = GetDlgItemText(IDC_EDIT_USER);
        const QString password = GetDlgItemText(IDC_EDIT_PASSWORD);
        if (user.isEmpty()) {
            wizard::ShowMessage(
                this,
                QStringLiteral("You must enter user name with SQL server authentication mode!"),
                kWarning, wizard::MessageIcon::Stop);
            return false;
        }
        // Only the user name goes into the settings later; the password is passed to the connect
        // and not stored.
        login = user.toStdU16String();
        rc = ConnectBusy(server, [&] {
            return m_connection.ConnectWithLogin(server.toStdU16String(), *login,
                                                 password.toStdU16String());
        });
    }
    // No value means the attempt was abandoned: the page stays, showing the cancelled status.
    if (!rc)
        return false;
    // A nonzero code is a failed connect; the tidied server error is shown.
    if (*rc != 0) {
        wizard::ShowMessage(this,
                            QString::fromStdU16String(TidyServerMessage(m_connection.LastError())),
                            QStringLiteral("Connection Error!"), wizard::MessageIcon::Stop);
        return false;
    }
    m_settings.m_strServer = server.toStdU16String();
    m_settings.m_strLogin = login;
    m_settings.m_nLoginTimeout = timeout;
    return true;
}

std::optional<int> COdbcRunPageLogin::ConnectBusy(const QString& server,
                                                  const std::function<int()>& connect) {
    // m_bAbandoned is reset for each attempt, so a Cancel from an earlier attempt never carries
    // into this one.
    m_bConnecting = true;
    m_bAbandoned = false;
    ShowConnecting(QStringLiteral("Connecting to %1...").arg(server), true);
    // rc starts nonzero, so if the callable never stores a result the attempt counts as failed.
    int rc = 1;
    m_host.RunBusy([&] { rc = connect(); });
    // Cleared only after RunBusy returns, so a Cancel during the wait still finds a connect in
    // progress.
    m_bConnecting = false;
    if (m_bAbandoned) {
        ShowConnecting(QStringLiteral("The connection attempt was cancelled."), false);
        return std::nullopt;
    }
    ShowConnecting(QString(), false);
    return rc;
}

void COdbcRunPageLogin::AbandonConnect() {
    // Does nothing outside a connect attempt.
    if (!m_bConnecting)
        return;
    m_bAbandoned = true;
    m_connection.AbandonConnect();
}

void COdbcRunPageLogin::ShowConnecting(const QString& status, bool busy) {
    SetDlgItemText(IDC_STATIC_CONNECTING, status);
    // The bar is shown only while busy; the label keeps the last status, such as the cancelled
    // message, until the next attempt.
    ShowDlgItem(IDC_PROGRESS_CONNECT, busy);
}

} // namespace odbcrun
