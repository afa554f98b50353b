#include "odbcrun/ui/SqlErrorDlg.h"

#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"

namespace {

constexpr ControlSpec kControls[] = {
    {IDC_STATIC, ControlKind::Label, "Error message", 8, 5, 82, 8},
    {IDC_STATIC_ERROR, ControlKind::Label, "", 7, 17, 331, 25, CS_SUNKEN},
    {IDC_STATIC, ControlKind::Label, "SQL statement", 10, 46, 48, 8},
    {IDC_EDIT_STATEMENT, ControlKind::EditMultiLine, "", 7, 58, 332, 136},
    {IDOK, ControlKind::PushButton, "Save changes and rerun statement", 38, 214, 134, 19,
     CS_DEFAULT},
    {IDCANCEL, ControlKind::PushButton, "Cancel", 174, 214, 134, 19},
    {IDC_CHECK_LOGONLY, ControlKind::CheckBox,
     "Do not show this window again, write error messages to log only", 39, 200, 216, 10},
};

constexpr DialogTemplate kTemplate{IDD_SQL_ERROR,   346,         241,
                                   "MS Sans Serif", 8,           "SQL Statement Execution Error",
                                   kControls,       DS_NOSYSMENU};

} // namespace

CSqlErrorDlg::CSqlErrorDlg(QWidget* owner, std::u16string& statement,
                           const std::u16string& errorMessage)
    : TemplateDialog(IDD_SQL_ERROR, owner), m_pStatement(statement),
      m_strErrorMessage(errorMessage) {
    AddDialogTemplate(kTemplate);
}

bool CSqlErrorDlg::OnInitDialog() {
    // Statements hold their lines joined by CR LF; the field takes and gives line feeds.
    QString statement = QString::fromStdU16String(m_pStatement);
    statement.replace(QStringLiteral("\r\n"), QStringLiteral("\n"));
    SetDlgItemText(IDC_EDIT_STATEMENT, statement);
    SetDlgItemText(IDC_STATIC_ERROR, QString::fromStdU16String(m_strErrorMessage));
    GetDlgItem(IDC_EDIT_STATEMENT)->setFocus();
    return true;
}

void CSqlErrorDlg::accept() {
    QString statement = GetDlgItemText(IDC_EDIT_STATEMENT);
    statement.replace(QLatin1Char('\n'), QStringLiteral("\r\n"));
    m_pStatement = statement.toStdU16String();
    TemplateDialog::accept();
}

void CSqlErrorDlg::done(int result) {
    m_bLogOnly = IsDlgButtonChecked(IDC_CHECK_LOGONLY);
    g_bIgnoreErrors = m_bLogOnly;
    TemplateDialog::done(result);
}
