#pragma once

#include <QComboBox>

namespace wizard {

// A combo box that behaves as a Windows one: it announces its drop-down before the list
// opens (so the list can be filled then), a sorted one keeps its items in alphabetical
// order, and adding an item never changes the selection or the text in the edit field.
class ComboBox : public QComboBox {
    Q_OBJECT
public:
    explicit ComboBox(bool sorted, QWidget* parent = nullptr);

    // Adds text (at its place in the order when sorted); returns its index.
    int AddString(const QString& text);
    void ResetContent();
    bool IsSorted() const { return m_bSorted; }

    void showPopup() override;

signals:
    void dropDown();

private:
    bool m_bSorted;
};

} // namespace wizard
