/*
 * Formats a duration in the largest unit that fits and truncates the smaller part.
 */
#include "common/core/ElapsedText.h"

#include <cstdio>

namespace common {

std::string ElapsedText(std::chrono::milliseconds elapsed) {
    // A negative duration shows as zero.
    const long long ms = elapsed.count() < 0 ? 0 : elapsed.count();
    char text[48];
    if (ms < 60'000) {
        // Tenths are truncated: 59 999 ms gives "59.9 s", never "60.0 s".
        std::snprintf(text, sizeof text, "%lld.%lld s", ms / 1000, ms % 1000 / 100);
    } else if (ms < 3'600'000) {
        std::snprintf(text, sizeof text, "%lld min %02lld s", ms / 60'000, ms % 60'000 / 1000);
    } else {
        std::snprintf(text, sizeof text, "%lld h %02lld min", ms / 3'600'000,
                      ms % 3'600'000 / 60'000);
    }
    return text;
}

} // namespace common
