#include "wizard/ComboBox.h"

namespace wizard {

ComboBox::ComboBox(bool sorted, QWidget* parent) : QComboBox(parent), m_bSorted(sorted) {}

int ComboBox::AddString(const QString& text) {
    int index = count();
    if (m_bSorted) {
        // Equal names keep the order they came in.
        index = 0;
        while (index < count() && QString::compare(itemText(index), text, Qt::CaseInsensitive) <= 0)
            ++index;
    }
    const int selected = currentIndex();
    const QString editText = isEditable() ? currentText() : QString();
    insertItem(index, text);
    if (isEditable()) {
        setEditText(editText);
    } else if (selected < 0) {
        // Qt selects the first item put into an empty list; Windows selects nothing.
        setCurrentIndex(-1);
    }
    return index;
}

void ComboBox::ResetContent() {
    const QString editText = isEditable() ? currentText() : QString();
    clear();
    if (isEditable())
        setEditText(editText);
}

void ComboBox::showPopup() {
    emit dropDown();
    QComboBox::showPopup();
}

} // namespace wizard
