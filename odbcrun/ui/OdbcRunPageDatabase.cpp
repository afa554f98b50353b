/*
 * The database page. The user either picks or types an existing database in the combo, which is
 * refilled from the server each time the page is entered, or names a new database with data and
 * log file paths. Radio buttons switch which group of controls is enabled. Leaving forward
 * validates the fields, runs CREATE DATABASE when creating, then USE on the name. Only after both
 * succeed, or the user accepts staying in the current database, is the choice written to the
 * shared DatabaseChoice. Server calls run under the wait cursor through Busy.
 */
#include "odbcrun/ui/OdbcRunPageDatabase.h"

#include "odbcrun/core/server/DatabaseStatements.h"
#include "odbcrun/core/server/ScreenText.h"
#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/SqlErrorDlg.h"
#include "wizard/FileDialogService.h"
#include "wizard/MessageService.h"

#include <QApplication>
#include <vector>

namespace odbcrun {

namespace {

constexpr wizard::ControlSpec kControls[] = {
    {IDC_RADIO_EXISTING, wizard::ControlKind::RadioButton,
     "Save recovered data into an existing database", 17, 11, 276, 10},
    // Typed into as well: a server may list no databases, or not the one wanted.
    {IDC_COMBO_DATABASE, wizard::ControlKind::ComboBox, "", 34, 28, 216, 177, wizard::CS_SORTED},
    {IDC_REFRESH, wizard::ControlKind::PushButton, "Refresh", 252, 27, 42, 14},
    {IDC_RADIO_NEW, wizard::ControlKind::RadioButton, "Create new database", 17, 50, 162, 10},
    // The right-aligned labels reach further left than their text needs, so that a font
    // wider than the one they were laid out in never cuts them.
    {IDC_STATIC_DBNAME, wizard::ControlKind::Label, "Database name :", 15, 66, 66, 8,
     wizard::CS_RIGHT},
    {IDC_EDIT_DBNAME, wizard::ControlKind::Edit, "", 85, 64, 183, 14},
    {IDC_STATIC_DATAFILE, wizard::ControlKind::Label, "Database file :", 15, 85, 66, 8,
     wizard::CS_RIGHT},
    {IDC_EDIT_DATAFILE, wizard::ControlKind::Edit, "", 85, 82, 183, 14},
    {IDC_BROWSE_DATAFILE, wizard::ControlKind::PushButton, "...", 272, 83, 21, 14},
    {IDC_STATIC_LOGFILE, wizard::ControlKind::Label, "Log file :", 15, 103, 66, 8,
     wizard::CS_RIGHT},
    {IDC_EDIT_LOGFILE, wizard::ControlKind::Edit, "", 85, 100, 183, 14},
    {IDC_BROWSE_LOGFILE, wizard::ControlKind::PushButton, "...", 272, 100, 21, 14},
    {wizard::IDC_STATIC, wizard::ControlKind::Label,
     "Please note that new database will be created with default settings. To create a "
     "database with custom properties, use the administration tools of your SQL Server and "
     "then choose it above as an existing database.",
     35, 120, 256, 28},
};

constexpr wizard::DialogTemplate kTemplate{IDD_PAGE_DATABASE, 300, 247, "Arial", 8, "", kControls};

const QString kWarning = QStringLiteral("Warning!");

// Shown with the stop icon; each caller returns false right after, so the page is not left.
void Warn(QWidget* owner, const char* text) {
    wizard::ShowMessage(owner, QString::fromUtf8(text), kWarning, wizard::MessageIcon::Stop);
}

// Runs a call to the server under the busy cursor; the page stays drawn meanwhile.
template <class Call> int Busy(Call call) {
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // Hands back the call's own result; callers treat 0 as success.
    const int result = call();
    QApplication::restoreOverrideCursor();
    return result;
}

} // namespace

COdbcRunPageDatabase::COdbcRunPageDatabase(QWidget* hostWnd, ServerConnection& connection,
                                           odbcrun::DatabaseChoice& choice)
    : wizard::WizardPage(IDD_PAGE_DATABASE, hostWnd), m_connection(connection), m_choice(choice) {
    wizard::AddDialogTemplate(kTemplate);
}

bool COdbcRunPageDatabase::OnInitDialog() {
    m_comboDatabase = GetDlgItemAs<wizard::ComboBox>(IDC_COMBO_DATABASE);
    // Starts in existing-database mode, so the new-database fields start disabled.
    CheckDlgButton(IDC_RADIO_EXISTING, true);
    UpdateModeControls();
    OnClicked(IDC_RADIO_NEW, [this] { OnModeClicked(); });
    OnClicked(IDC_RADIO_EXISTING, [this] { OnModeClicked(); });
    OnClicked(IDC_BROWSE_DATAFILE, [this] { OnBrowseDataFile(); });
    OnClicked(IDC_BROWSE_LOGFILE, [this] { OnBrowseLogFile(); });
    OnClicked(IDC_REFRESH, [this] { OnRefresh(); });
    return true;
}

void COdbcRunPageDatabase::OnEnter() {
    OnRefresh();
}

void COdbcRunPageDatabase::UpdateModeControls() {
    const bool existing = IsDlgButtonChecked(IDC_RADIO_EXISTING);
    // Exactly one group is enabled: the combo for an existing database, or the name, file and
    // browse controls with their labels for a new one.
    EnableDlgItem(IDC_COMBO_DATABASE, existing);
    for (const int id :
         {IDC_EDIT_DBNAME, IDC_EDIT_DATAFILE, IDC_EDIT_LOGFILE, IDC_BROWSE_DATAFILE,
          IDC_BROWSE_LOGFILE, IDC_STATIC_DBNAME, IDC_STATIC_DATAFILE, IDC_STATIC_LOGFILE})
        EnableDlgItem(id, !existing);
}

void COdbcRunPageDatabase::OnModeClicked() {
    UpdateModeControls();
}

void COdbcRunPageDatabase::BrowseFile(int editId, const QString& defaultExt,
                                      const QString& filter) {
    wizard::FileDialogSpec dialog;
    dialog.owner = this;
    // A save dialog, so a file that does not exist yet can be named; the field's current text is
    // the starting name.
    dialog.save = true;
    dialog.initialName = GetDlgItemText(editId);
    dialog.defaultExt = defaultExt;
    dialog.filter = filter;
    // Cancelling the dialog leaves the field unchanged.
    if (const std::optional<QString> path = wizard::FileDialogs().Run(dialog))
        SetDlgItemText(editId, *path);
}

void COdbcRunPageDatabase::OnBrowseDataFile() {
    BrowseFile(IDC_EDIT_DATAFILE, QStringLiteral("mdf"),
               QStringLiteral("SQL Server databases (*.mdf)|*.mdf|All Files (*.*)|*.*||"));
}

void COdbcRunPageDatabase::OnBrowseLogFile() {
    BrowseFile(IDC_EDIT_LOGFILE, QStringLiteral("log"),
               QStringLiteral("Transaction logs (*.ldf)|*.ldf|All Files (*.*)|*.*||"));
}

void COdbcRunPageDatabase::OnRefresh() {
    const QString previous = m_comboDatabase->currentText();
    // typed is true when the current text matches no list entry exactly and case-sensitively,
    // meaning it was typed rather than picked.
    const bool typed =
        m_comboDatabase->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive) < 0;
    // The outcome of GetDatabases is not checked; if nothing is filled in, the list stays empty.
    m_comboDatabase->ResetContent();
    std::vector<std::u16string> databases;
    Busy([&] {
        m_connection.GetDatabases(databases);
        return 0;
    });
    for (const std::u16string& database : databases)
        m_comboDatabase->AddString(QString::fromStdU16String(database));
    const int match =
        m_comboDatabase->findText(previous, Qt::MatchExactly | Qt::MatchCaseSensitive);
    // Reselects the previous name if the new list still holds it, else the first entry, else
    // nothing: with mydb before and [a, mydb] now, index 1 is selected; if mydb is gone, index 0
    // is.
    m_comboDatabase->setCurrentIndex(match >= 0 ? match : (m_comboDatabase->count() > 0 ? 0 : -1));
    // A name the user typed that the list doesn't hold is kept as typed; one picked from
    // the list that has gone from it is not.
    if (match < 0 && typed && !previous.isEmpty())
        m_comboDatabase->setEditText(previous);
}

bool COdbcRunPageDatabase::CreateDatabase(const QString& name) {
    std::u16string statement = CreateDatabaseStatement(
        name.toStdU16String(), GetDlgItemText(IDC_EDIT_DATAFILE).toStdU16String(),
        GetDlgItemText(IDC_EDIT_LOGFILE).toStdU16String());
    // Retries the same statement until it succeeds or the error dialog closes with anything but
    // OK; each failure shows the statement with the server's last error.
    while (Busy([&] { return m_connection.Execute(statement); }) != 0) {
        CSqlErrorDlg dialog(this, statement, m_connection.LastError());
        if (dialog.DoModal() != wizard::IDOK)
            return false;
    }
    return true;
}

bool COdbcRunPageDatabase::UseDatabase(const QString& name) {
    // A successful USE ends here; otherwise the tidied server error is shown, and only Yes carries
    // on. The default is No.
    if (Busy([&] { return m_connection.Execute(UseStatement(name.toStdU16String())); }) == 0)
        return true;
    // Loading into another database than the one chosen must be the user's decision.
    const QString text = QString::fromStdU16String(TidyServerMessage(m_connection.LastError())) +
                         QStringLiteral("\nDo you wish to continue in the current database?");
    return wizard::ShowMessage(this, text, kWarning, wizard::MessageIcon::Question,
                               wizard::MessageButtons::YesNo, wizard::IDNO) == wizard::IDYES;
}

bool COdbcRunPageDatabase::CanLeaveForward() {
    QString name;
    // Mode comes from the existing-database radio: unchecked means create.
    const bool create = !IsDlgButtonChecked(IDC_RADIO_EXISTING);
    // Existing mode takes the combo's text, so a typed name that is not in the list is accepted.
    if (!create) {
        name = m_comboDatabase->currentText();
        if (name.isEmpty()) {
            Warn(this, "You must enter database name for this mode!");
            return false;
        }
    } else {
        name = GetDlgItemText(IDC_EDIT_DBNAME);
        if (name.isEmpty()) {
            Warn(this, "You must specify database name for new database!");
            return false;
        }
        if (GetDlgItemText(IDC_EDIT_DATAFILE).isEmpty()) {
            Warn(this, "You must specify database file name for new database!");
            return false;
        }
        if (GetDlgItemText(IDC_EDIT_LOGFILE).isEmpty()) {
            Warn(this, "You must specify log file name for new database!");
            return false;
        }
        // The database is created before USE, and a failed or abandoned create keeps the user on
        // the page.
        if (!CreateDatabase(name))
            return false;
    }
    // Also run after a create, to make the new database current.
    if (!UseDatabase(name))
        return false;
    // The choice is written only on success, so after a refused leave it still holds the last
    // accepted database.
    m_choice.m_strName = name.toStdU16String();
    m_choice.m_bCreate = create;
    // File paths are kept only for a new database; existing mode stores empty strings.
    m_choice.m_strDataFile = create ? GetDlgItemText(IDC_EDIT_DATAFILE).toStdU16String() : u"";
    m_choice.m_strLogFile = create ? GetDlgItemText(IDC_EDIT_LOGFILE).toStdU16String() : u"";
    return true;
}

} // namespace odbcrun
