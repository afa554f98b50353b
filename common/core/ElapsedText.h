#pragma once

#include <chrono>
#include <string>

namespace common {

// A run's elapsed time as a summary gives it: "0.4 s", "12.0 s", "2 min 05 s", "1 h 02 min".
std::string ElapsedText(std::chrono::milliseconds elapsed);

} // namespace common
