#include "odbcrun/ui/OdbcRunIcon.h"

#include <QColor>
#include <QImage>
#include <gtest/gtest.h>

using namespace odbcrun;

namespace {

// The icon comes from the SVG compiled into the program, at every size a window asks for,
// and its drum is odbcrun's blue.
TEST(ProgramIconTest, DrawnFromTheProgramsSvgInBlue) {
    const QIcon icon = OdbcRunIcon();
    ASSERT_FALSE(icon.isNull());
    for (const int side : {16, 32, 48})
        EXPECT_TRUE(icon.availableSizes().contains(QSize(side, side))) << side;
    const QColor drum = icon.pixmap(48, 48).toImage().pixelColor(24, 36);
    EXPECT_EQ(drum.alpha(), 255);
    EXPECT_GT(drum.blue(), 2 * drum.red()) << drum.name().toStdString();
}

} // namespace
