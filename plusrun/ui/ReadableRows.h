#pragma once

class QTreeWidget;

namespace plusrun {

// Makes a list's rows tall enough for its font, whatever delegate draws them: the height of
// a row is taken from its first row, and an empty first row (the diagnostics list starts
// with one) or grid lines drawn on a row's last pixel line would otherwise cut off
// underscores and descenders, and leave the last rows out of the scroll range.
void MakeRowsReadable(QTreeWidget* list);

} // namespace plusrun
