#include "tests/support/gui/GuiTestMain.h"

#include <QApplication>
#include <gtest/gtest.h>

int RunGuiTests(int argc, char** argv) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM") && !qEnvironmentVariableIsSet("DISPLAY") &&
        !qEnvironmentVariableIsSet("WAYLAND_DISPLAY"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The pinned font set (fonts.conf.in), before Qt first asks fontconfig for a font: what
    // a window measures must not depend on the fonts a machine has. Set here rather than as
    // a CTest property: test discovery keeps one environment entry per test, which the
    // private server's ODBCSYSINI takes.
    qputenv("FONTCONFIG_FILE", GUI_TEST_FONTCONFIG_FILE);
    ::testing::InitGoogleTest(&argc, argv);
    QApplication app(argc, argv);
    return RUN_ALL_TESTS();
}
