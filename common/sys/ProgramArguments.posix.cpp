#include "common/sys/ProgramArguments.h"

namespace common {

// The arguments arrive as the bytes the shell passed, UTF-8 on any current system.
std::vector<std::string> ProgramArguments(int argc, char** argv) {
    return std::vector<std::string>(argv + 1, argv + argc);
}

} // namespace common
