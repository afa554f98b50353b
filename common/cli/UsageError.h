#pragma once

#include <ostream>
#include <string_view>

namespace common {

// Tells a wrong command line on err, the same way in both batch modes:
//   odbcrun: no list file given
//   Try 'odbcrun --help'.
void PrintUsageError(std::ostream& err, std::string_view program, std::string_view reason);

} // namespace common
