#pragma once

#include <QString>
#include <QTreeWidget>

namespace wizard {

// A report-view list in a QTreeWidget: one row per item, columns with their own alignment,
// full-row selection, optional grid lines.

void InsertListColumn(QTreeWidget* list, int column, const QString& heading,
                      Qt::Alignment alignment, int widthPixels);

// Draws the lines between rows and columns.
void SetListGridLines(QTreeWidget* list);

// Inserts a row at index with its first column; the row's other columns stay empty.
void InsertListItem(QTreeWidget* list, int index, const QString& text);

// Sets one column of an existing row, aligned as its column.
void SetListItemText(QTreeWidget* list, int index, int column, const QString& text);

QString GetListItemText(const QTreeWidget* list, int index, int column);

} // namespace wizard
