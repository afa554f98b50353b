#pragma once

#include <ctime>

namespace common {

// The local time of seconds since 1970, thread-safe on every platform; false when the
// time can't be converted.
bool ToLocalTime(std::time_t seconds, std::tm& local);

} // namespace common
