#include "plusrun/ui/CPlusRunPageLogin.h"

#include "plusrun/core/Messages.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/ui/AnsiText.h"
#include "plusrun/ui/CplusrunApp.h"
#include "plusrun/ui/CplusrunDlg.h"
#include "plusrun/ui/DiagnosticsView.h"
#include "plusrun/ui/Resource.h"
#include "wizard/MessageService.h"

#include <QProgressBar>

namespace plusrun {

CPlusRunPageLogin::CPlusRunPageLogin(unsigned templateId, CplusrunDlg& host)
    : wizard::WizardPage(templateId, &host), m_host(host) {}

bool CPlusRunPageLogin::OnInitDialog() {
    CheckDlgButton(IDC_RADIO_OS_AUTH, true);
    m_bOsAuth = true;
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

bool CPlusRunPageLogin::CanLeaveForward() {
    // The logon first: a stopped load is offered to be taken up only with the logon it ran
    // with.
    plusrun::LoadSession& session = m_host.Session();
    session.SetLogon(ToAnsi(GetDlgItemText(IDC_EDIT_USER)),
                     ToAnsi(GetDlgItemText(IDC_EDIT_PASSWORD)),
                     ToAnsi(GetDlgItemText(IDC_EDIT_DATABASE)), m_bOsAuth);
    if (!m_host.OpenLoad())
        return false;
    if (session.KeepPassedTest()) {
        m_host.ShowLogWriteFailure();
        return true;
    }

    DiagnosticsView& view = m_host.View();
    view.DeleteAllRows();
    // A load that takes up an earlier one shows what it skips, as its log does.
    const std::string skipped = session.SkippedText();
    for (std::size_t start = 0; start < skipped.size();) {
        const std::size_t end = skipped.find('\n', start);
        view.AddRow(std::string_view(skipped).substr(start, end - start));
        start = end == std::string::npos ? skipped.size() : end + 1;
    }
    if (session.LoadCount() > 0) {
        const std::string& first = (*m_host.App().m_pScripts)[session.First()];
        ShowTestStatus(
            FilledMessage(kTestingConnection, ScriptShortName(first, m_host.App().m_strScriptDir)));
    }
    ConnectionTestResult test;
    m_host.RunBusy([&] { test = session.TestConnection(); });
    ShowTestStatus(QString());
    view.FlushRows();
    m_host.ShowLogWriteFailure();

    // Cancel or the close box while the test ran: the wizard ends without a word more.
    if (m_host.EndIfAsked())
        return false;
    switch (test.m_outcome) {
    case ConnectionTestResult::PASSED:
        return true;
    case ConnectionTestResult::NO_SCRIPTS:
        wizard::ShowMessage(&m_host, FromAnsi(test.m_strMessage), QString(),
                            wizard::MessageIcon::Exclamation);
        return false;
    case ConnectionTestResult::FAILED:
        wizard::ShowMessage(&m_host, FromAnsi(test.m_strMessage),
                            QString::fromUtf8(kCaptionConnectionProblem),
                            wizard::MessageIcon::Exclamation);
        return false;
    }
    return false;
}

void CPlusRunPageLogin::OnBnClickedOsAuth() {
    m_bOsAuth = true;
    EnableLogonControls(false);
}

void CPlusRunPageLogin::OnBnClickedDbAuth() {
    m_bOsAuth = false;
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
    EnableLogonControls(!bTesting && !m_bOsAuth);
}

} // namespace plusrun
