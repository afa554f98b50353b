/*
 * Checks SvgIcon. A missing resource path or a file that isn't SVG gives a null icon. A valid SVG
 * file is drawn into an icon that offers 32x32 and keeps its fill colour.
 */
#include "wizard/SvgIcon.h"
#include "tests/support/ScratchFolder.h"

#include <gtest/gtest.h>

using namespace wizard;

namespace {

TEST(SvgIconTest, NullWhenTheFileIsMissingOrNoSvg) {
    EXPECT_TRUE(SvgIcon(QStringLiteral(":/icons/no-such-icon.svg")).isNull());
    const ScratchFolder folder;
    const std::string broken = folder.Write("broken.svg", "not an svg");
    EXPECT_TRUE(SvgIcon(QString::fromStdString(broken)).isNull());
}

TEST(SvgIconTest, DrawsAFileAtTheWindowSizes) {
    const ScratchFolder folder;
    const std::string square =
        folder.Write("square.svg", "<svg xmlns=\"http://www.w3.org/2000/svg\" viewBox=\"0 0 8 8\">"
                                   "<rect width=\"8\" height=\"8\" fill=\"#00ff00\"/></svg>");
    const QIcon icon = SvgIcon(QString::fromStdString(square));
    ASSERT_FALSE(icon.isNull());
    EXPECT_TRUE(icon.availableSizes().contains(QSize(32, 32)));
    // Pixel (16,16) is the centre of the 32x32 pixmap, inside the rect that fills the whole 8x8
    // view box.
    EXPECT_EQ(icon.pixmap(32, 32).toImage().pixelColor(16, 16), QColor(0, 255, 0));
}

} // namespace
