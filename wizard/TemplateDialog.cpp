#include "wizard/TemplateDialog.h"

#include "wizard/ComboBox.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QStyle>
#include <QTreeWidget>

TemplateDialog::TemplateDialog(unsigned templateId, QWidget* parent, bool isChild)
    : QDialog(parent), m_nDialogTemplateID(templateId) {
    if (isChild && parent)
        setWindowFlags(Qt::Widget);
}

bool TemplateDialog::CreateFromTemplate() {
    if (m_bBuilt)
        return true;
    const DialogTemplate* dialogTemplate = FindDialogTemplate(m_nDialogTemplateID & 0xFFFF);
    if (!dialogTemplate)
        return false;
    m_bBuilt = true;

    QFont font(QString::fromUtf8(dialogTemplate->fontFamily));
    font.setPointSize(dialogTemplate->fontPointSize);
    setFont(font);
    m_units = MeasureDialogBaseUnits(font);
    if (isWindow()) {
        setWindowTitle(QString::fromUtf8(dialogTemplate->caption));
        if (dialogTemplate->style & DS_NOSYSMENU)
            setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    }
    setFixedSize(MapDialogRect(0, 0, dialogTemplate->cx, dialogTemplate->cy).size());

    QWidget* previousLabel = nullptr;
    for (const ControlSpec& spec : dialogTemplate->controls)
        BuildControl(spec, previousLabel);

    OnInitDialog();
    return true;
}

int TemplateDialog::DoModal() {
    if (!CreateFromTemplate())
        return -1;
    return exec();
}

void TemplateDialog::EndDialog(int result) {
    done(result);
}

void TemplateDialog::accept() {
    done(IDOK);
}

void TemplateDialog::reject() {
    done(IDCANCEL);
}

bool TemplateDialog::OnInitDialog() {
    return true;
}

bool TemplateDialog::OnCommand(unsigned) {
    return false;
}

QRect TemplateDialog::MapDialogRect(int x, int y, int w, int h) const {
    return ::MapDialogRect(m_units, x, y, w, h);
}

void TemplateDialog::BuildControl(const ControlSpec& spec, QWidget*& previousLabel) {
    const QString text = QString::fromUtf8(spec.text ? spec.text : "");
    const Qt::Alignment horizontal = (spec.style & CS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    QRect rect = MapDialogRect(spec.x, spec.y, spec.w, spec.h);
    QWidget* widget = nullptr;
    bool isLabel = false;

    switch (spec.kind) {
    case ControlKind::Label: {
        auto* label = new QLabel(text, this);
        label->setWordWrap(true);
        label->setAlignment(horizontal | Qt::AlignTop);
        if (spec.style & CS_SUNKEN) {
            label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
            label->setTextInteractionFlags(Qt::TextSelectableByMouse);
        }
        widget = label;
        isLabel = true;
        break;
    }
    case ControlKind::Frame:
        widget = new QFrame(this);
        break;
    case ControlKind::Icon: {
        auto* label = new QLabel(this);
        const int side = style()->pixelMetric(QStyle::PM_LargeIconSize);
        label->setPixmap(windowIcon().pixmap(side, side));
        rect.setSize(QSize(side, side));
        widget = label;
        break;
    }
    case ControlKind::PushButton: {
        auto* button = new QPushButton(text, this);
        if (spec.style & CS_DEFAULT)
            button->setDefault(true);
        // As in any dialog, the OK and Cancel buttons end it through accept and reject.
        if (spec.id == IDOK)
            connect(button, &QPushButton::clicked, this, &TemplateDialog::accept);
        else if (spec.id == IDCANCEL)
            connect(button, &QPushButton::clicked, this, &TemplateDialog::reject);
        widget = button;
        break;
    }
    case ControlKind::RadioButton:
        widget = new QRadioButton(text, this);
        break;
    case ControlKind::CheckBox:
        widget = new QCheckBox(text, this);
        break;
    case ControlKind::Edit: {
        auto* edit = new QLineEdit(text, this);
        if (spec.style & CS_PASSWORD)
            edit->setEchoMode(QLineEdit::Password);
        widget = edit;
        break;
    }
    case ControlKind::EditMultiLine: {
        auto* edit = new QPlainTextEdit(text, this);
        edit->setLineWrapMode(QPlainTextEdit::NoWrap);
        edit->setTabChangesFocus(true);
        widget = edit;
        break;
    }
    case ControlKind::ComboBox:
    case ControlKind::DropList: {
        auto* combo = new ComboBox((spec.style & CS_SORTED) != 0, this);
        combo->setEditable(spec.kind == ControlKind::ComboBox);
        combo->setMaxVisibleItems(10);
        // The template's height includes the open list; the closed box is one line.
        rect.setHeight(std::min(rect.height(), combo->sizeHint().height()));
        widget = combo;
        break;
    }
    case ControlKind::ListView: {
        auto* list = new QTreeWidget(this);
        list->setRootIsDecorated(false);
        list->setUniformRowHeights(true);
        list->setItemsExpandable(false);
        list->setAllColumnsShowFocus(true);
        list->setSelectionMode(QAbstractItemView::SingleSelection);
        list->setSelectionBehavior(QAbstractItemView::SelectRows);
        list->header()->setSectionsClickable(false);
        list->header()->setStretchLastSection(false);
        list->setColumnCount(0);
        widget = list;
        break;
    }
    case ControlKind::ProgressBar: {
        auto* bar = new QProgressBar(this);
        bar->setRange(0, 100);
        bar->setValue(0);
        bar->setTextVisible(false);
        widget = bar;
        break;
    }
    }

    widget->setGeometry(rect);
    if (spec.style & CS_HIDDEN)
        widget->hide();
    if (spec.style & CS_DISABLED)
        widget->setEnabled(false);
    if (spec.id != IDC_STATIC)
        m_items[spec.id] = widget;

    // A label's mnemonic moves the focus to the control that follows it.
    if (previousLabel && !isLabel) {
        static_cast<QLabel*>(previousLabel)->setBuddy(widget);
        previousLabel = nullptr;
    }
    if (isLabel && text.contains(QLatin1Char('&')))
        previousLabel = widget;
}

QWidget* TemplateDialog::GetDlgItem(int id) const {
    const auto it = m_items.find(id);
    return it == m_items.end() ? nullptr : it->second;
}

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

void TemplateDialog::OnClicked(int id, std::function<void()> handler) {
    if (auto* button = GetDlgItemAs<QAbstractButton>(id))
        connect(button, &QAbstractButton::clicked, this,
                [handler = std::move(handler)] { handler(); });
}
