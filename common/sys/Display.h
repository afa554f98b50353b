#pragma once

namespace common {

// Whether a window can be shown: an X or Wayland display is named, or Qt is told which
// platform to draw on (QT_QPA_PLATFORM, as the offscreen tests do). Asked before Qt
// starts, which aborts the process when it finds none.
bool HaveDisplay();

} // namespace common
