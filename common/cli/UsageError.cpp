/*
 * Formats a usage error as the reason, then a pointer to --help.
 */
#include "common/cli/UsageError.h"

namespace common {

void PrintUsageError(std::ostream& err, std::string_view program, std::string_view reason) {
    err << program << ": " << reason << "\nTry '" << program << " --help'.\n";
}

} // namespace common
