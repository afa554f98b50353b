/*
 * Builds a PasswordSource that reads this process's environment, and asks on standard input only
 * when it is a terminal.
 */
#include "common/cli/ProcessPassword.h"

#include "common/sys/Terminal.h"

#include <cstdlib>

namespace common {

PasswordSource ProcessPasswordSource(const std::optional<std::string>& passwordEnv,
                                     const std::string& fixedVariable, std::ostream& err) {
    PasswordSource source{
        passwordEnv, fixedVariable, [](const char* name) { return std::getenv(name); }, {}};
    if (StdinIsTerminal()) {
        // err is captured by reference, so it must outlive the returned source.
        source.ask = [&err](const std::string& prompt, std::string& line) {
            return ReadHiddenLine(prompt, err, line);
        };
    }
    return source;
}

} // namespace common
