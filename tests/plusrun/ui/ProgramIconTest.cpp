#include "plusrun/ui/ProgramIcon.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using namespace plusrun;

namespace {

// The icon comes from the SVG compiled into the program, at every size a window asks for,
// and its drum is plusrun's red.
TEST(ProgramIconTest, DrawnFromTheProgramsSvgInRed) {
    const QIcon icon = ProgramIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
    const QColor drum = icon.pixmap(48, 48).toImage().pixelColor(24, 36);
    EXPECT_EQ(drum.alpha(), 255);
    EXPECT_GT(drum.red(), 2 * drum.blue()) << drum.name().toStdString();
}

} // namespace
