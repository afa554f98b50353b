#include "plusrun/ui/ReadableRows.h"

#include <QFontMetrics>
#include <QStyledItemDelegate>
#include <QTreeWidget>
#include <algorithm>

namespace plusrun {

namespace {

// Draws with the list's own delegate and asks for rows of at least a fixed height.
class RowHeightDelegate : public QStyledItemDelegate {
public:
    RowHeightDelegate(QAbstractItemDelegate* drawing, int nHeight, QObject* parent)
        : QStyledItemDelegate(parent), m_pDrawing(drawing), m_nHeight(nHeight) {}

    void paint(QPainter* painter, const QStyleOptionViewItem& option,
               const QModelIndex& index) const override {
        m_pDrawing->paint(painter, option, index);
    }

    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override {
        QSize size = m_pDrawing->sizeHint(option, index);
        size.setHeight(std::max(size.height(), m_nHeight));
        return size;
    }

private:
    QAbstractItemDelegate* m_pDrawing;
    int m_nHeight;
};

} // namespace

void MakeRowsReadable(QTreeWidget* list) {
    // The font's full height, a pixel line for a grid line and a little air.
    const int nHeight = QFontMetrics(list->font()).height() + 5;
    list->setItemDelegate(new RowHeightDelegate(list->itemDelegate(), nHeight, list));
}

} // namespace plusrun
