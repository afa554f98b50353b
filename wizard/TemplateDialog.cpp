/*
 * Builds a dialog from a registered template the first time it is created. It looks up the
 * template, sets the font, measures the base units and sizes the dialog. It then makes each
 * control in tab order through MakeControl, records each widget by id, and links mnemonic labels
 * to the control that follows them. After that it calls OnInitDialog. The accessors look widgets
 * up by id and act by widget type. An unknown id gives an empty or false result, or does nothing.
 * They only find controls after CreateFromTemplate has run, which DoModal does first.
 */
#include "wizard/TemplateDialog.h"

#include "wizard/ControlFactories.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>

namespace wizard {

TemplateDialog::TemplateDialog(unsigned templateId, QWidget* parent, bool isChild)
    : QDialog(parent), m_nDialogTemplateID(templateId) {
    // A child with a parent becomes a plain embedded widget, such as a page inside a host. Without
    // a parent it stays a window.
    if (isChild && parent)
        setWindowFlags(Qt::Widget);
}

bool TemplateDialog::CreateFromTemplate() {
    // A second call returns at once, so the controls are never built twice.
    if (m_bBuilt)
        return true;
    // Only the low 16 bits of the id are used for the lookup.
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nDialogTemplateID & 0xFFFF);
    if (!dialogTemplate)
        return false;
    // The flag is set before the controls are built, so a call made from within OnInitDialog
    // returns early.
    m_bBuilt = true;

    QFont font(QString::fromUtf8(dialogTemplate->fontFamily));
    font.setPointSize(dialogTemplate->fontPointSize);
    setFont(font);
    m_units = MeasureDialogBaseUnits(font);
    // The caption and the close-box flag apply only to top-level dialogs. Embedded pages ignore
    // them.
    if (isWindow()) {
        setWindowTitle(QString::fromUtf8(dialogTemplate->caption));
        if (dialogTemplate->style & DS_NOSYSMENU)
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    // The dialog's fixed size is its template size in dialog units, mapped through the base units
    // just measured.
    setFixedSize(MapDialogRect(0, 0, dialogTemplate->cx, dialogTemplate->cy).size());

    // previousLabel carries a pending mnemonic label from one control to the next.
    QWidget* previousLabel = nullptr;
    for (const ControlSpec& spec : dialogTemplate->controls)
        BuildControl(spec, previousLabel);

    // This runs after every control exists, so an override can reach them by id.
    OnInitDialog();
    return true;
}

int TemplateDialog::DoModal() {
    // Returns -1 when no template is registered for the id.
    if (!CreateFromTemplate())
        return -1;
    return exec();
}

void TemplateDialog::EndDialog(int result) {
    done(result);
}

// accept and reject end the dialog with IDOK and IDCANCEL, so exec returns those answers for the
// OK and Cancel buttons.
void TemplateDialog::accept() {
    done(IDOK);
}

void TemplateDialog::reject() {
    done(IDCANCEL);
}

bool TemplateDialog::OnInitDialog() {
    return true;
}

QRect TemplateDialog::MapDialogRect(int x, int y, int w, int h) const {
    return wizard::MapDialogRect(m_units, x, y, w, h);
}

void TemplateDialog::BuildControl(const ControlSpec& spec, QWidget*& previousLabel) {
    // The factory may change rect, for example an icon's size or a combo's height, before the
    // geometry is applied.
    QRect rect = MapDialogRect(spec.x, spec.y, spec.w, spec.h);
    QWidget* widget = MakeControl(*this, spec, rect);
    widget->setGeometry(rect);
    if (spec.style & CS_HIDDEN)
        widget->hide();
    if (spec.style & CS_DISABLED)
        widget->setEnabled(false);
    // IDC_STATIC controls are not recorded. A repeated id replaces the earlier widget.
    if (spec.id != IDC_STATIC)
        m_items[spec.id] = widget;

    // A label's mnemonic moves the focus to the control that follows it.
    const bool isLabel = spec.kind == ControlKind::Label;
    // A pending label is linked to the next control that is not a label, and any labels in between
    // are skipped. In the sequence "&Name", a plain label, then an edit, the edit becomes the
    // buddy of "&Name".
    if (previousLabel && !isLabel) {
        static_cast<QLabel*>(previousLabel)->setBuddy(widget);
        previousLabel = nullptr;
    }
    // Only a label whose text holds '&' waits for a buddy.
    if (isLabel && spec.text && QString::fromUtf8(spec.text).contains(QLatin1Char('&')))
        previousLabel = widget;
}

QWidget* TemplateDialog::GetDlgItem(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

// Each widget type is tried in turn, and the first one that matches supplies the text. A missing
// id casts to null every time and gives an empty string.
QString TemplateDialog::GetDlgItemText(int id) const {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        return edit->text();
    if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        return edit->toPlainText();
    if (auto* combo = qobject_cast<QComboBox*>(widget))
        return combo->currentText();
    if (auto* button = qobject_cast<QAbstractButton*>(widget))
        return button->text();
    if (auto* label = qobject_cast<QLabel*>(widget))
        return label->text();
    return QString();
}

// For a combo box, this sets the edit text rather than selecting an item.
void TemplateDialog::SetDlgItemText(int id, const QString& text) {
    QWidget* widget = GetDlgItem(id);
    if (auto* edit = qobject_cast<QLineEdit*>(widget))
        edit->setText(text);
    else if (auto* edit = qobject_cast<QPlainTextEdit*>(widget))
        edit->setPlainText(text);
    else if (auto* combo = qobject_cast<QComboBox*>(widget))
        combo->setEditText(text);
    else if (auto* button = qobject_cast<QAbstractButton*>(widget))
        button->setText(text);
    else if (auto* label = qobject_cast<QLabel*>(widget))
        label->setText(text);
}

bool TemplateDialog::IsDlgButtonChecked(int id) const {
    const auto* button = GetDlgItemAs<QAbstractButton>(id);
    // A missing id, or a widget that is not a button, reads as unchecked.
    return button && button->isChecked();
}

void TemplateDialog::CheckDlgButton(int id, bool checked) {
    if (auto* button = GetDlgItemAs<QAbstractButton>(id))
        button->setChecked(checked);
}

void TemplateDialog::EnableDlgItem(int id, bool enable) {
    if (QWidget* widget = GetDlgItem(id))
        widget->setEnabled(enable);
}

void TemplateDialog::ShowDlgItem(int id, bool show) {
    if (QWidget* widget = GetDlgItem(id))
        widget->setVisible(show);
}

// The handler is moved into the connected lambda. Each call adds another connection, and an id
// that is not a button is ignored.
void TemplateDialog::OnClicked(int id, std::function<void()> handler) {
    if (auto* button = GetDlgItemAs<QAbstractButton>(id))
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { handler(); });
}

} // namespace wizard
