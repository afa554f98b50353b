#include "plusrun/ui/CPlusRunPageLogin.h"

#include "plusrun/ui/CplusrunDlg.h"
#include "plusrun/ui/Resource.h"

#include <QProgressBar>

CPlusRunPageLogin::CPlusRunPageLogin(unsigned templateId, CplusrunDlg* host)
    : WizardPage(templateId, host), m_host(*host) {}

bool CPlusRunPageLogin::OnInitDialog() {
    CheckDlgButton(IDC_RADIO_OS_AUTH, true);
    m_host.m_bOsAuth = true;
    OnClicked(IDC_RADIO_OS_AUTH, [this] { OnBnClickedOsAuth(); });
    OnClicked(IDC_RADIO_DB_AUTH, [this] { OnBnClickedDbAuth(); });
    // Tab goes down the page as it reads: the database, the database authentication with
    // its user and password, then the OS authentication.
    QWidget::setTabOrder(GetDlgItem(IDC_EDIT_DATABASE), GetDlgItem(IDC_RADIO_DB_AUTH));
    QWidget::setTabOrder(GetDlgItem(IDC_RADIO_DB_AUTH), GetDlgItem(IDC_EDIT_USER));
    QWidget::setTabOrder(GetDlgItem(IDC_EDIT_USER), GetDlgItem(IDC_EDIT_PASSWORD));
    QWidget::setTabOrder(GetDlgItem(IDC_EDIT_PASSWORD), GetDlgItem(IDC_RADIO_OS_AUTH));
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

void CPlusRunPageLogin::ShowTestStatus(const QString& text) {
    const bool bTesting = !text.isEmpty();
    SetDlgItemText(IDC_STATIC_TEST_STATUS, text);
    ShowDlgItem(IDC_STATIC_TEST_STATUS, bTesting);
    auto* bar = GetDlgItemAs<QProgressBar>(IDC_PROGRESS_TEST);
    // No range: the bar shows that something is going on, not how far it has come.
    bar->setRange(0, 0);
    bar->setVisible(bTesting);
    if (bTesting == m_bTestShown)
        return;
    m_bTestShown = bTesting;
    EnableDlgItem(IDC_EDIT_DATABASE, !bTesting);
    EnableDlgItem(IDC_RADIO_OS_AUTH, !bTesting);
    EnableDlgItem(IDC_RADIO_DB_AUTH, !bTesting);
    EnableLogonControls(!bTesting && !m_host.m_bOsAuth);
}
