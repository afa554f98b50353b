/*
 * Builds the Qt widget for each kind of template control through a table of factory functions
 * indexed by the kind's value. MakeControl picks the entry for spec.kind and calls it. Each
 * factory creates its widget as a child of the dialog and applies the style flags that matter to
 * that kind. A factory may also change the pixel rect that the caller then gives the widget. A
 * compile-time check keeps exactly one entry per kind in the enum's order, so the lookup is a
 * plain array index with no search.
 */
#include "wizard/ControlFactories.h"

#include "wizard/ComboBox.h"
#include "wizard/TemplateDialog.h"

#include <QCheckBox>
#include <QFrame>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QTreeWidget>

#include <algorithm>
#include <iterator>

namespace wizard {

namespace {

using Factory = QWidget* (*)(TemplateDialog& dialog, const ControlSpec& spec, QRect& rect);

// A null text pointer gives an empty string, so controls without text get an empty caption.
QString TextOf(const ControlSpec& spec) {
    return QString::fromUtf8(spec.text ? spec.text : "");
}

QWidget* MakeLabel(TemplateDialog& dialog, const ControlSpec& spec, QRect&) {
    auto* label = new QLabel(TextOf(spec), &dialog);
    label->setWordWrap(true);
    // Top alignment makes wrapped text start at the top of its rect, whatever the rect's height.
    const Qt::Alignment horizontal = (spec.style & CS_RIGHT) ? Qt::AlignRight : Qt::AlignLeft;
    label->setAlignment(horizontal | Qt::AlignTop);
    // A sunken label gets a framed panel, and its text can be selected with the mouse.
    if (spec.style & CS_SUNKEN) {
        label->setFrameStyle(QFrame::Panel | QFrame::Sunken);
        label->setTextInteractionFlags(Qt::TextSelectableByMouse);
    }
    return label;
}

QWidget* MakeFrame(TemplateDialog& dialog, const ControlSpec&, QRect&) {
    return new QFrame(&dialog);
}

// Only the size of the rect changes, and its top-left stays where the template put it. If the
// large-icon metric is 32, the rect becomes 32 by 32.
QWidget* MakeIcon(TemplateDialog& dialog, const ControlSpec&, QRect& rect) {
    auto* label = new QLabel(&dialog);
    const int side = dialog.style()->pixelMetric(QStyle::PM_LargeIconSize);
    label->setPixmap(dialog.windowIcon().pixmap(side, side));
    rect.setSize(QSize(side, side));
    return label;
}

// CS_DEFAULT makes this the button that Enter presses.
QWidget* MakePushButton(TemplateDialog& dialog, const ControlSpec& spec, QRect&) {
    auto* button = new QPushButton(TextOf(spec), &dialog);
    if (spec.style & CS_DEFAULT)
        button->setDefault(true);
    // As in any dialog, the OK and Cancel buttons end it through accept and reject.
    if (spec.id == IDOK)
        QObject::connect(button, &QPushButton::clicked, &dialog, &TemplateDialog::accept);
    else if (spec.id == IDCANCEL)
        QObject::connect(button, &QPushButton::clicked, &dialog, &TemplateDialog::reject);
    return button;
}

QWidget* MakeRadioButton(TemplateDialog& dialog, const ControlSpec& spec, QRect&) {
    return new QRadioButton(TextOf(spec), &dialog);
}

QWidget* MakeCheckBox(TemplateDialog& dialog, const ControlSpec& spec, QRect&) {
    return new QCheckBox(TextOf(spec), &dialog);
}

// CS_PASSWORD hides the typed characters behind the password echo mode.
QWidget* MakeEdit(TemplateDialog& dialog, const ControlSpec& spec, QRect&) {
    auto* edit = new QLineEdit(TextOf(spec), &dialog);
    if (spec.style & CS_PASSWORD)
        edit->setEchoMode(QLineEdit::Password);
    return edit;
}

// With no wrapping, long lines scroll sideways. Tab moves the focus on instead of typing a tab
// character.
QWidget* MakeEditMultiLine(TemplateDialog& dialog, const ControlSpec& spec, QRect&) {
    auto* edit = new QPlainTextEdit(TextOf(spec), &dialog);
    edit->setLineWrapMode(QPlainTextEdit::NoWrap);
    edit->setTabChangesFocus(true);
    return edit;
}

// ComboBox and DropList both come here, and only the ComboBox kind is made editable. The list
// shows at most 10 items before it scrolls.
QWidget* MakeComboBox(TemplateDialog& dialog, const ControlSpec& spec, QRect& rect) {
    auto* combo = new ComboBox((spec.style & CS_SORTED) != 0, &dialog);
    combo->setEditable(spec.kind == ControlKind::ComboBox);
    combo->setMaxVisibleItems(10);
    // The template's height includes the open list; the closed box is one line.
    rect.setHeight(std::min(rect.height(), combo->sizeHint().height()));
    return combo;
}

// The rows are flat with no expand decoration, and there is one full-row selection. Headers cannot
// be clicked. The list starts with zero columns, and InsertListColumn adds them later.
QWidget* MakeListView(TemplateDialog& dialog, const ControlSpec&, QRect&) {
    auto* list = new QTreeWidget(&dialog);
    list->setRootIsDecorated(false);
    list->setUniformRowHeights(true);
    list->setItemsExpandable(false);
    list->setAllColumnsShowFocus(true);
    list->setSelectionMode(QAbstractItemView::SingleSelection);
    list->setSelectionBehavior(QAbstractItemView::SelectRows);
    list->header()->setSectionsClickable(false);
    list->header()->setStretchLastSection(false);
    list->setColumnCount(0);
    return list;
}

// The bar starts empty on a 0 to 100 range, with its percentage text hidden.
QWidget* MakeProgressBar(TemplateDialog& dialog, const ControlSpec&, QRect&) {
    auto* bar = new QProgressBar(&dialog);
    bar->setRange(0, 100);
    bar->setValue(0);
    bar->setTextVisible(false);
    return bar;
}

// The spin box holds whole numbers from 1 to 99.
QWidget* MakeSpinBox(TemplateDialog& dialog, const ControlSpec&, QRect&) {
    auto* spin = new QSpinBox(&dialog);
    spin->setRange(1, 99);
    return spin;
}

// Keeps the kind next to its factory so the compile-time check can compare each entry's kind with
// its position.
struct FactoryEntry {
    ControlKind kind;
    Factory make;
};

// Indexed by kind: each entry sits at its kind's value.
constexpr FactoryEntry kFactories[] = {
    {ControlKind::Label, MakeLabel},
    {ControlKind::Frame, MakeFrame},
    {ControlKind::Icon, MakeIcon},
    {ControlKind::PushButton, MakePushButton},
    {ControlKind::RadioButton, MakeRadioButton},
    {ControlKind::CheckBox, MakeCheckBox},
    {ControlKind::Edit, MakeEdit},
    {ControlKind::EditMultiLine, MakeEditMultiLine},
    {ControlKind::ComboBox, MakeComboBox},
    {ControlKind::DropList, MakeComboBox},
    {ControlKind::ListView, MakeListView},
    {ControlKind::ProgressBar, MakeProgressBar},
    {ControlKind::SpinBox, MakeSpinBox},
};

// Each entry's kind must equal its index; for example, entry 3 must be PushButton. The size check
// makes the table end at SpinBox, the last kind.
constexpr bool EveryKindAtItsPlace() {
    for (std::size_t i = 0; i < std::size(kFactories); ++i) {
        if (static_cast<std::size_t>(kFactories[i].kind) != i)
            return false;
    }
    return std::size(kFactories) == static_cast<std::size_t>(ControlKind::SpinBox) + 1;
}
static_assert(EveryKindAtItsPlace(), "one factory per control kind, in the kinds' order");

} // namespace

// This is a direct array index with no bounds check, so spec.kind must be one of the declared
// kinds.
QWidget* MakeControl(TemplateDialog& dialog, const ControlSpec& spec, QRect& rect) {
    return kFactories[static_cast<std::size_t>(spec.kind)].make(dialog, spec, rect);
}

} // namespace wizard
