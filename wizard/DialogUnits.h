#pragma once

#include <QFont>
#include <QRect>

namespace wizard {

// Dialog units are measured in the dialog's font: a horizontal unit is a quarter of the
// average character width, a vertical unit an eighth of the line height.
struct DialogBaseUnits {
    int cx = 0; // average character width in pixels
    int cy = 0; // line height in pixels
};

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font);

// The rectangle (x, y, w, h in dialog units) in pixels.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int w, int h);

} // namespace wizard
