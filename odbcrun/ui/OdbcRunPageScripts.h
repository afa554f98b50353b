#pragma once

#include "odbcrun/core/ScriptList.h"
#include "odbcrun/ui/ServerConnection.h"
#include "wizard/WizardPage.h"

#include <QString>
#include <QTreeWidget>

// The third page: every entry of the list with its size, the error log, and whether
// failed statements are only logged. A double click opens the entry in the desktop's
// editor.
class COdbcRunPageScripts : public WizardPage {
    Q_OBJECT
public:
    COdbcRunPageScripts(QWidget* hostWnd, ServerConnection& connection, const ScriptList& scripts);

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
    // When the journal of an unfinished run of this list into this database is there,
    // asks whether to continue from where it stopped.
    void AskToResume();

    ServerConnection& m_connection;
    const ScriptList& m_scripts;
};
