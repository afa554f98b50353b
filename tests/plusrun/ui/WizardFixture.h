#pragma once

#include "plusrun/ui/CPlusRunPageLogin.h"
#include "plusrun/ui/CplusrunApp.h"
#include "plusrun/ui/CplusrunDlg.h"
#include "plusrun/ui/FolderBrowse.h"
#include "tests/support/ScratchFolder.h"
#include "tests/support/gui/ScriptedMessages.h"

#include <QStringList>
#include <atomic>
#include <gtest/gtest.h>
#include <memory>
#include <optional>
#include <string>
#include <vector>

using namespace plusrun;
using namespace wizard;

class QTreeWidget;

// QStrings in test failures as text.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

// The rows of a wizard's diagnostics list.
QStringList DiagnosticsRowsOf(CplusrunDlg& dlg);

// Clicks Back or Next and waits until the page reached has been entered and what it
// started (a connection test, the run) has ended.
void Navigate(CplusrunDlg& dlg, int id);

// Folder browsing for tests: records each browse and answers from a script (a folder, or
// an empty string for Cancel).
class ScriptedFolderBrowse : public FolderBrowseService {
public:
    ScriptedFolderBrowse() { SetFolderBrowseService(this); }
    ~ScriptedFolderBrowse() override { SetFolderBrowseService(nullptr); }

    QString Browse(QWidget*, const QString& caption, const QString& instruction) override {
        m_titles << caption;
        m_instructions << instruction;
        return m_answers.empty() ? QString() : m_answers.takeFirst();
    }

    QStringList m_answers;
    QStringList m_titles;
    QStringList m_instructions;
};

// A scripts folder in a scratch folder, the stand-in SQL*Plus as the Oracle client found
// through ORACLE_HOME, and the wizard on it, with scripted message boxes.
class WizardFixture : public ::testing::Test {
protected:
    WizardFixture();

    // Writes COMMIT_ALL.bat, one called batch file and a script sN.sql per entry, each
    // holding the stand-in's directives.
    void WriteScripts(const std::vector<std::string>& scripts);
    // Installs the stand-in under each name in <folder>bin and takes <folder> as the home.
    void InstallClient(const std::vector<std::string>& names = {"sqlplus"});
    // Makes the wizard on the app's folder and shows it, as DoModal would before its loop.
    CplusrunDlg& OpenWizard();

    void Click(int id);
    void Navigate(int id) { ::Navigate(*m_pDlg, id); }
    // The wizard's page controls.
    WizardPage& Page(int index) { return *m_pDlg->m_pPages[static_cast<std::size_t>(index)]; }
    CPlusRunPageLogin& LoginPage() { return static_cast<CPlusRunPageLogin&>(Page(0)); }
    QTreeWidget* DiagnosticsList();
    QStringList DiagnosticsRows() { return DiagnosticsRowsOf(*m_pDlg); }
    QString ProgressText();
    // Clicks Next on the connection page and on the script list page.
    void RunToTheEnd();
    // Entries of the session log: the text after each time stamp, but for the lines that
    // say where the load runs and which script starts (ResumeTest looks at those).
    std::vector<std::string> LogEntries() const;

    ScratchFolder m_folder;
    ScriptedMessages m_messages;
    ScriptedFolderBrowse m_browse;
    std::atomic<bool> m_bStopRun{false};
    CplusrunApp m_app{m_bStopRun};
    std::unique_ptr<CplusrunDlg> m_pDlg;
};
