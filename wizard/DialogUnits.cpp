/*
 * Converts template positions in dialog units to pixels, using base units measured from the
 * dialog's font.
 */
#include "wizard/DialogUnits.h"

#include <QFontMetricsF>
#include <QString>
#include <cmath>

namespace wizard {

DialogBaseUnits MeasureDialogBaseUnits(const QFont& font) {
    // The average is taken over the 52 letters, as Windows measures a dialog font.
    static const QString letters =
        QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz");
    const QFontMetricsF metrics(font);
    DialogBaseUnits units;
    // cx is the rounded average advance of the letters, and cy is the line height rounded up. If
    // the letters span 312 pixels, cx is 6.
    units.cx = static_cast<int>(std::lround(metrics.horizontalAdvance(letters) / 52.0));
    units.cy = static_cast<int>(std::ceil(metrics.height()));
    return units;
}

namespace {

int MulDivRounded(int value, int multiplier, int divisor) {
    return static_cast<int>(std::lround(static_cast<double>(value) * multiplier / divisor));
}

} // namespace

// Each edge is mapped on its own and the size is their difference. With cx 6, x 7 and w 10, left
// is round(10.5) = 11, right is round(25.5) = 26, and the width is 15.
QRect MapDialogRect(const DialogBaseUnits& units, int x, int y, int w, int h) {
    const int left = MulDivRounded(x, units.cx, 4);
    const int top = MulDivRounded(y, units.cy, 8);
    const int right = MulDivRounded(x + w, units.cx, 4);
    const int bottom = MulDivRounded(y + h, units.cy, 8);
    return QRect(left, top, right - left, bottom - top);
}

} // namespace wizard
