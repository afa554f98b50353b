#pragma once

#include <string>
#include <vector>

namespace common {

// The arguments after the program's name, in UTF-8 whatever the system's own encoding of
// the command line. Where the console has a code page of its own, it is set to UTF-8 too,
// and told to read terminal escapes, so what the program writes shows as it does on a
// terminal.
std::vector<std::string> ProgramArguments(int argc, char** argv);

} // namespace common
