#include "tests/plusrun/ui/WizardFixture.h"

#include "plusrun/sys/OracleKeyTree.h"
#include "plusrun/ui/Resource.h"
#include "tests/support/ScriptsFolder.h"
#include "tests/support/gui/GuiTestUtil.h"
#include "tests/support/sqlplus/StandIn.h"
#include "wizard/WizardHost.h"

#include <QAbstractButton>
#include <QTreeWidget>
#include <regex>

using namespace plusrun;
using namespace wizard;

WizardFixture::WizardFixture() {
    // Path() keeps its trailing separator, the form a scripts folder is expected in.
    m_app.m_strScriptDir = m_folder.Path();
    // The app starts with an empty script list of its own.
    m_app.m_pScripts = std::make_unique<std::vector<std::string>>();
}

void WizardFixture::WriteScripts(const std::vector<std::string>& scripts) {
    WriteCommitAllFolder(m_folder, "", scripts);
}

void WizardFixture::InstallClient(const std::vector<std::string>& names) {
    for (const std::string& name : names)
        InstallStandIn(m_folder, name);
    std::string home = m_folder.Path();
    // Drops the trailing separator, so "/tmp/recovery-test-7/" becomes the home
    // "/tmp/recovery-test-7"; the oratab path names no-oratab in the folder, which the fixture
    // does not write.
    home.pop_back();
    m_app.SetOracleKeys(std::make_unique<OracleKeyTree>(home, m_folder.Path() + "no-oratab"));
}

CplusrunDlg& WizardFixture::OpenWizard() {
    m_pDlg = std::make_unique<CplusrunDlg>(m_app);
    // The app's main window pointer does not own the dialog; m_pDlg keeps it alive for the test.
    m_app.m_pMainWnd = m_pDlg.get();
    // A failed creation is only recorded, so the dialog is still shown and the test goes on.
    EXPECT_TRUE(m_pDlg->CreateFromTemplate());
    m_pDlg->show();
    return *m_pDlg;
}

void Navigate(CplusrunDlg& dlg, int id) {
    dlg.GetDlgItemAs<QAbstractButton>(id)->click();
    EXPECT_TRUE(WaitUntil([&] { return dlg.IsIdle(); })) << "the wizard stays busy";
}

void WizardFixture::Click(int id) {
    // Unlike Navigate, this does not wait for the wizard to go idle, so it suits buttons that
    // close the dialog or open a box.
    m_pDlg->GetDlgItemAs<QAbstractButton>(id)->click();
}

QTreeWidget* WizardFixture::DiagnosticsList() {
    // Page 2 is the page that holds the diagnostics list.
    return Page(2).GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
}

QStringList DiagnosticsRowsOf(CplusrunDlg& dlg) {
    QStringList rows;
    const auto* list = dlg.m_pPages[2]->GetDlgItemAs<QTreeWidget>(IDC_LIST_DIAGNOSTICS);
    for (int i = 0; i < list->topLevelItemCount(); ++i)
        rows << list->topLevelItem(i)->text(0);
    return rows;
}

QString WizardFixture::ProgressText() {
    return Page(2).GetDlgItemText(IDC_STATIC_PROGRESS);
}

void WizardFixture::RunToTheEnd() {
    Navigate(IDC_WIZ_NEXT);
    // Stops RunToTheEnd when the connection page did not lead on, and prints the message box texts
    // joined by " | " to show why.
    ASSERT_EQ(m_pDlg->m_nCurPage, 1) << m_messages.Texts().join(" | ").toStdString();
    Navigate(IDC_WIZ_NEXT);
}

std::vector<std::string> WizardFixture::LogEntries() const {
    const std::string log = m_folder.Read("plusrun.log");
    // Matches a stamp such as "[12:03:44-123] ", with two or three digits after the dash, together
    // with its trailing space.
    const std::regex stamp(R"(\[[0-9]{2}:[0-9]{2}:[0-9]{2}-[0-9]{2,3}\] )");
    std::vector<std::string> entries;
    std::size_t entryStart = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), stamp);
         it != std::sregex_iterator(); ++it) {
        const auto stampStart = static_cast<std::size_t>(it->position());
        // Each entry runs from one stamp's end to the next stamp's start. For "[10:00:00-12]
        // a\n[10:00:01-345] b\n", the first stamp is at 0 and pushes nothing, then "a\n" is
        // pushed, and "b\n" is taken by the push after the loop. Text before the first stamp
        // becomes an entry of its own, and an empty log gives no entries.
        if (stampStart > 0)
            entries.push_back(log.substr(entryStart, stampStart - entryStart));
        entryStart = stampStart + static_cast<std::size_t>(it->length());
    }
    if (!log.empty())
        entries.push_back(log.substr(entryStart));
    // Where the load runs and which script starts are told apart from the transcripts.
    static const std::regex bookkeeping(R"((Load into |Script [0-9]+ of [0-9]+ starts: )[^\n]*\n)");
    // regex_match needs the whole entry to be exactly one such line, so an entry with more text
    // after it stays.
    std::erase_if(entries,
                  [](const std::string& entry) { return std::regex_match(entry, bookkeeping); });
    return entries;
}
