/*
 * Reports a display when any of three environment variables is set and non-empty.
 */
#include "common/sys/Display.h"

#include <cstdlib>

namespace common {

namespace {

bool IsSet(const char* name) {
    const char* value = std::getenv(name);
    // A variable set to the empty string counts as unset.
    return value != nullptr && *value != '\0';
}

} // namespace

bool HaveDisplay() {
    return IsSet("DISPLAY") || IsSet("WAYLAND_DISPLAY") || IsSet("QT_QPA_PLATFORM");
}

} // namespace common
