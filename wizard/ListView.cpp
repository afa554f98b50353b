/*
 * Runs a QTreeWidget as a report view. Column headings hold each column's alignment on the header
 * item. New rows copy those alignments, and an optional delegate draws grid lines.
 */
#include "wizard/ListView.h"

#include <QHeaderView>
#include <QPainter>
#include <QStyledItemDelegate>

namespace wizard {

namespace {

// Paints each cell as usual, then draws its right and bottom edges in the palette's Mid colour.
// Neighbouring cells together form a grid.
class GridLineDelegate : public QStyledItemDelegate {
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        QStyledItemDelegate::paint(painter, option, index);
        // Saving and restoring the painter keeps the pen change from reaching later painting.
        painter->save();
        painter->setPen(option.palette.color(QPalette::Mid));
        painter->drawLine(option.rect.topRight(), option.rect.bottomRight());
        painter->drawLine(option.rect.bottomLeft(), option.rect.bottomRight());
        painter->restore();
    }
};

// Reads the alignment that InsertListColumn stored on the header item, or gives left when none is
// set.
Qt::Alignment ColumnAlignment(const QTreeWidget* list, int column) {
    const QVariant alignment = list->headerItem()->data(column, Qt::TextAlignmentRole);
    return alignment.isValid() ? Qt::Alignment(alignment.toInt()) : Qt::AlignLeft;
}

} // namespace

void InsertListColumn(QTreeWidget* list, int column, const QString& heading,
                      Qt::Alignment alignment, int widthPixels) {
    // The list only grows. Setting column 2 in a list of one column makes three columns with
    // column 1 left blank. An existing column is relabelled, not shifted.
    if (list->columnCount() < column + 1)
        list->setColumnCount(column + 1);
    QTreeWidgetItem* header = list->headerItem();
    header->setText(column, heading);
    header->setTextAlignment(column, alignment | Qt::AlignVCenter);
    list->setColumnWidth(column, widthPixels);
}

void SetListGridLines(QTreeWidget* list) {
    list->setItemDelegate(new GridLineDelegate(list));
}

void InsertListItem(QTreeWidget* list, int index, const QString& text) {
    // The row takes the alignments of the columns that exist now. A column added later leaves this
    // row's cells unaligned.
    auto* item = new QTreeWidgetItem;
    for (int column = 0; column < list->columnCount(); ++column)
        item->setTextAlignment(column, ColumnAlignment(list, column) | Qt::AlignVCenter);
    item->setText(0, text);
    // An index past the end appends the row.
    list->insertTopLevelItem(std::min(index, list->topLevelItemCount()), item);
}

// A row index with no row is ignored.
void SetListItemText(QTreeWidget* list, int index, int column, const QString& text) {
    if (QTreeWidgetItem* item = list->topLevelItem(index))
        item->setText(column, text);
}

// A missing row gives an empty string.
QString GetListItemText(const QTreeWidget* list, int index, int column) {
    const QTreeWidgetItem* item = list->topLevelItem(index);
    return item ? item->text(column) : QString();
}

} // namespace wizard
