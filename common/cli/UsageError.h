#pragma once

#include <ostream>
#include <string>
#include <string_view>
#include <vector>

namespace common {

// Tells a wrong command line on err, the same way in both batch modes:
//   odbcrun: no list file given
//   Try 'odbcrun --help'.
void PrintUsageError(std::ostream& err, std::string_view program, std::string_view reason);

// Reads args into options with parse (a batch mode's option reader); false when it refuses
// them, which is then told on err as above.
template <class Options, class Parse>
bool ReadCommandLine(Parse parse, const std::vector<std::string>& args, Options& options,
                     std::ostream& err, std::string_view program) {
    std::string error;
    if (parse(args, options, error))
        return true;
    PrintUsageError(err, program, error);
    return false;
}

} // namespace common
