#pragma once

#include "wizard/DialogTemplate.h"
#include "wizard/DialogUnits.h"

#include <QDialog>
#include <QString>
#include <functional>
#include <map>

namespace wizard {

// Results of a modal dialog and answers of a message box, as the Windows ids.
enum DialogResult : int { IDOK = 1, IDCANCEL = 2, IDYES = 6, IDNO = 7, IDHELP = 9 };

// A dialog built from its template (DialogTemplate.h): its controls are made from the
// template's table, placed in dialog units of the template's font, and found by their ids.
// The window is built by Create (modeless) or DoModal (modal), each of which then runs the
// dialog's own OnInitDialog.
class TemplateDialog : public QDialog {
    Q_OBJECT
public:
    // The dialog is made a child window when parent is given and isChild is set (pages),
    // otherwise a window of its own owned by parent.
    TemplateDialog(unsigned templateId, QWidget* parent, bool isChild = false);

    // Builds the controls from the template and runs OnInitDialog; false when no template
    // has the id. Building happens once.
    bool CreateFromTemplate();
    // Builds the dialog if needed and runs it modally: IDOK, IDCANCEL, or what EndDialog set.
    int DoModal();
    void EndDialog(int result);

    QWidget* GetDlgItem(int id) const;
    template <class T> T* GetDlgItemAs(int id) const { return qobject_cast<T*>(GetDlgItem(id)); }

    // Text of a label, button, edit field, or the edit field / selection of a combo box.
    QString GetDlgItemText(int id) const;
    void SetDlgItemText(int id, const QString& text);
    bool IsDlgButtonChecked(int id) const;
    void CheckDlgButton(int id, bool checked);
    void EnableDlgItem(int id, bool enable);
    void ShowDlgItem(int id, bool show);

    // Calls handler when the button with this id is clicked.
    void OnClicked(int id, std::function<void()> handler);

    QRect MapDialogRect(int x, int y, int w, int h) const;
    unsigned TemplateId() const { return m_nDialogTemplateID; }

    // The OK and Cancel buttons, Enter on the default button, Escape and the close box end
    // the dialog through these.
    void accept() override;
    void reject() override;

protected:
    // The dialog's own initialisation, after its controls exist. The result is kept for
    // symmetry with the platform's: true lets the first control take the focus.
    virtual bool OnInitDialog();

private:
    void BuildControl(const ControlSpec& spec, QWidget*& previousLabel);

    unsigned m_nDialogTemplateID;
    bool m_bBuilt = false;
    DialogBaseUnits m_units;
    std::map<int, QWidget*> m_items;
};

} // namespace wizard
