#pragma once

#include "odbcrun/core/journal/JournalStore.h"
#include "odbcrun/core/load/LoadPlan.h"
#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/WizardPage.h"

#include <QString>
#include <QTreeWidget>

namespace odbcrun {

// The third page: every entry of the list with its size, the error log, and whether
// failed statements are only logged. A double click opens the entry in the desktop's
// editor. Next puts the choices into the load plan and prepares the load from it (the
// error log, the journal, a stopped load to continue); a load that is refused stays here.
class COdbcRunPageScripts : public wizard::WizardPage {
    Q_OBJECT
public:
    COdbcRunPageScripts(QWidget* hostWnd, ServerConnection& connection, odbcrun::LoadPlan& plan,
                        odbcrun::PreparedLoad& load, odbcrun::JournalStore& journals);

    bool CanLeaveForward() override;

    void OnBrowseErrorLog();
    // Opens the first selected entry in the viewer, without waiting for it.
    void OnDblclkList();

    QTreeWidget* m_listScripts = nullptr;
    // The program that opens a file for the preview; it gets the entry's path.
    QString m_strPreviewProgram = QStringLiteral("xdg-open");

protected:
    bool OnInitDialog() override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // "Continue a stopped load?"; true for Yes.
    bool AskToContinue(const odbcrun::StoppedLoad& stopped);
    // Yes: a batch whose commit is in doubt is sent again; No: it is taken as committed.
    bool AskToResend(const odbcrun::DoubtfulBatch& doubt);
    // Yes: a list loaded completely into this database before is loaded again.
    bool AskToReload(int64_t loadedAt);
    // Tells why the load was refused; false.
    bool Refuse(const odbcrun::PreparedLoad& load);

    ServerConnection& m_connection;
    odbcrun::LoadPlan& m_plan;
    odbcrun::PreparedLoad& m_load;
    odbcrun::JournalStore& m_journals;
};

} // namespace odbcrun
