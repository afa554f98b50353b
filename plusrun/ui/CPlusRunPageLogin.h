#pragma once

#include "wizard/WizardPage.h"

namespace plusrun {

class CplusrunDlg;

// The connection page: the database name and how to log on. Leaving it forward runs the
// connection test: the load's first script, run for real with the logon typed here.
class CPlusRunPageLogin : public wizard::WizardPage {
    Q_OBJECT
public:
    CPlusRunPageLogin(unsigned templateId, CplusrunDlg& host);

    // The connection test, or the kept one of the same logon; true when it passed.
    bool CanLeaveForward() override;

    // While the connection test runs: the page says so beside a busy bar, and its fields
    // can't be changed. An empty text ends it and frees the fields as they were.
    void ShowTestStatus(const QString& text);

    // OS authentication is chosen: the user name and password play no part.
    bool m_bOsAuth = true;

protected:
    bool OnInitDialog() override;

private:
    void OnBnClickedOsAuth();
    void OnBnClickedDbAuth();
    // The user name and password with their labels.
    void EnableLogonControls(bool enable);

    CplusrunDlg& m_host;
    bool m_bTestShown = false;
};

} // namespace plusrun
