#pragma once

#include "odbcrun/core/errorlog/EditedText.h"
#include "wizard/TemplateDialog.h"

#include <memory>
#include <string>

namespace odbcrun {

// The statement error dialog: the server's message and the failed statement, which the
// user may edit and run again ("Save changes and rerun statement", IDOK) or give up
// (Cancel or Escape, IDCANCEL). What the user did not edit comes back exactly as it was. Its check
// box "Do not show this window again, write error messages to log only" becomes g_bIgnoreErrors
// whichever way it closes.
class CSqlErrorDlg : public wizard::TemplateDialog {
    Q_OBJECT
public:
    // statement is read when the dialog opens and replaced only on IDOK.
    CSqlErrorDlg(QWidget* owner, std::u16string& statement, const std::u16string& errorMessage);

    // The state of the check box when the dialog closed.
    bool LogOnly() const { return m_bLogOnly; }

    void accept() override;
    void done(int result) override;

    std::u16string& m_pStatement;

protected:
    bool OnInitDialog() override;

private:
    std::u16string m_strErrorMessage;
    bool m_bLogOnly = false;
    std::unique_ptr<EditedText> m_pEdited; // the field's text and the statement it stands for
};

} // namespace odbcrun
