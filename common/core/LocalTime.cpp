/*
 * Converts epoch seconds to local calendar time with each platform's reentrant call.
 */
#include "common/core/LocalTime.h"

namespace common {

bool ToLocalTime(std::time_t seconds, std::tm& local) {
#ifdef _WIN32
    return localtime_s(&local, &seconds) == 0;
#else
    return localtime_r(&seconds, &local) != nullptr;
#endif
}

} // namespace common
