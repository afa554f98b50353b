#include "plusrun/ui/CPlusRunPageLogin.h"

#include "plusrun/ui/CplusrunDlg.h"
#include "plusrun/ui/Resource.h"

CPlusRunPageLogin::CPlusRunPageLogin(unsigned templateId, CplusrunDlg* host)
    : WizardPage(templateId, host), m_host(*host) {}

bool CPlusRunPageLogin::OnInitDialog() {
    CheckDlgButton(IDC_RADIO_OS_AUTH, true);
    m_host.m_bOsAuth = true;
    OnClicked(IDC_RADIO_OS_AUTH, [this] { OnBnClickedOsAuth(); });
    OnClicked(IDC_RADIO_DB_AUTH, [this] { OnBnClickedDbAuth(); });
    return true;
}

void CPlusRunPageLogin::OnBnClickedOsAuth() {
    m_host.m_bOsAuth = true;
    EnableLogonControls(false);
}

void CPlusRunPageLogin::OnBnClickedDbAuth() {
    m_host.m_bOsAuth = false;
    EnableLogonControls(true);
}

void CPlusRunPageLogin::EnableLogonControls(bool enable) {
    for (const int id : {IDC_EDIT_PASSWORD, IDC_EDIT_USER, IDC_STATIC_PASSWORD, IDC_STATIC_USER})
        EnableDlgItem(id, enable);
}
