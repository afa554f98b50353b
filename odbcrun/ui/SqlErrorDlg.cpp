#include "odbcrun/ui/SqlErrorDlg.h"

#include "odbcrun/core/server/ScreenText.h"

#include "odbcrun/ui/OdbcRunResources.h"
#include "odbcrun/ui/RunGlobals.h"

#include <QFontDatabase>
#include <QPlainTextEdit>
#include <QTextDocument>

namespace odbcrun {

namespace {

constexpr wizard::ControlSpec kControls[] = {
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "Error message", 8, 5, 82, 8},
    {IDC_STATIC_ERROR, wizard::ControlKind::Label, "", 7, 17, 331, 25, wizard::CS_SUNKEN},
    {wizard::IDC_STATIC, wizard::ControlKind::Label, "SQL statement", 10, 46, 82, 8},
    {IDC_EDIT_STATEMENT, wizard::ControlKind::EditMultiLine, "", 7, 58, 332, 136},
    {wizard::IDOK, wizard::ControlKind::PushButton, "&Save changes and rerun statement", 38, 214,
     134, 19, wizard::CS_DEFAULT},
    {wizard::IDCANCEL, wizard::ControlKind::PushButton, "&Cancel", 174, 214, 134, 19},
    {IDC_CHECK_LOGONLY, wizard::ControlKind::CheckBox,
     "Do not show this window again, write error messages to log only", 39, 200, 216, 10},
};

constexpr wizard::DialogTemplate kTemplate{
    IDD_SQL_ERROR,       346, 241, "MS Sans Serif", 8, "SQL Statement Execution Error", kControls,
    wizard::DS_NOSYSMENU};

} // namespace

CSqlErrorDlg::CSqlErrorDlg(QWidget* owner, std::u16string& statement,
                           const std::u16string& errorMessage)
    : wizard::TemplateDialog(IDD_SQL_ERROR, owner), m_pStatement(statement),
      m_strErrorMessage(errorMessage) {
    wizard::AddDialogTemplate(kTemplate);
}

bool CSqlErrorDlg::OnInitDialog() {
    auto* edit = GetDlgItemAs<QPlainTextEdit>(IDC_EDIT_STATEMENT);
    // Columns of SQL line up only in a font of one width.
    QFont fixed = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    fixed.setPointSize(font().pointSize());
    edit->setFont(fixed);

    // The field keeps one character per line end and may change characters it shows
    // alike; what the user did not edit comes back from the statement itself.
    m_pEdited = std::make_unique<EditedText>(m_pStatement);
    edit->setPlainText(QString::fromStdU16String(m_pEdited->FieldText()));
    QTextDocument* document = edit->document();
    connect(document, &QTextDocument::contentsChange, this,
            [this, document](int position, int removed, int added) {
                // A document ends in a paragraph mark of its own, which a change of the
                // whole text counts too: it is no part of the text.
                const int end = std::min(position + added, document->characterCount() - 1);
                std::u16string text;
                for (int i = position; i < end; ++i)
                    text += document->characterAt(i).unicode();
                m_pEdited->Replace(static_cast<size_t>(position), static_cast<size_t>(removed),
                                   text);
            });

    // The error log keeps the message as it came; here its blanks and line ends are tidied.
    SetDlgItemText(IDC_STATIC_ERROR,
                   QString::fromStdU16String(TidyServerMessage(m_strErrorMessage)));
    edit->setFocus();
    return true;
}

void CSqlErrorDlg::accept() {
    m_pStatement = m_pEdited->Text();
    wizard::TemplateDialog::accept();
}

void CSqlErrorDlg::done(int result) {
    m_bLogOnly = IsDlgButtonChecked(IDC_CHECK_LOGONLY);
    g_bIgnoreErrors = m_bLogOnly;
    wizard::TemplateDialog::done(result);
}

} // namespace odbcrun
