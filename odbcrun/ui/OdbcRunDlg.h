#pragma once

#include "odbcrun/core/ScriptList.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/TemplateDialog.h"
#include "wizard/WizardPage.h"

#include <QIcon>
#include <array>
#include <memory>

// The wizard's main window: the four pages (connection, database, script list, progress)
// one at a time with Back, Next, Finish and Cancel. Cancel and Finish follow g_nRunState:
// they close the wizard outside a run and ask to break a run that goes on. Enter in a page
// presses Next, or Finish on the last page; a second run against the same database is
// asked for first.
class COdbcRunDlg : public TemplateDialog {
    Q_OBJECT
public:
    explicit COdbcRunDlg(const ScriptList& scripts,
                         ServerConnection& connection = TheServerConnection(),
                         QWidget* parent = nullptr);
    ~COdbcRunDlg() override;

    void UpdateButtons();
    void OnBack();
    void OnNext();
    // Ends the wizard; during a run it asks to break the run, as Cancel does.
    void OnFinish();
    // Cancel, the close box, and Escape on the host's own buttons.
    void reject() override;
    bool OnCommand(unsigned id) override;

    QIcon m_hIcon;
    int m_nCurrentPage = 0;
    int m_nPageCount = 0;
    std::array<std::unique_ptr<WizardPage>, 4> m_pPages;

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "Do you wish to break execution?"; Yes requests a stop of the run going on.
    void AskToBreakRun();
    // Before a second run against the same database: the user must say so.
    bool ConfirmRunAgain();
    static void FocusFirstField(WizardPage& page);

    const ScriptList& m_scripts;
    ServerConnection& m_connection;
    // Next or Back is being carried out (a run takes place inside Next).
    bool m_bNavigating = false;
    // The database the last run started on.
    QString m_strRunDatabase;
};
