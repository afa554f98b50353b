#pragma once

#include "wizard/WizardPage.h"

class CplusrunDlg;

// The connection page: the database name and how to log on. It keeps no data: the host
// reads its edits, and the authentication choice is the host's m_bOsAuth.
class CPlusRunPageLogin : public WizardPage {
    Q_OBJECT
public:
    CPlusRunPageLogin(unsigned templateId, CplusrunDlg* host);

    bool OnNext() override { return true; }

    // While the connection test runs: the page says so beside a busy bar, and its fields
    // can't be changed. An empty text ends it and frees the fields as they were.
    void ShowTestStatus(const QString& text);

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
