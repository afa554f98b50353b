#pragma once

// The body of a GUI test binary's main: one QApplication for the whole binary, then every
// test. Without a display (and without QT_QPA_PLATFORM) it uses the offscreen platform,
// so listing the tests at build time works headless too.
int RunGuiTests(int argc, char** argv);
