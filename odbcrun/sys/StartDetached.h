#pragma once

#include <string>
#include <vector>

namespace odbcrun {

// Starts program (looked up in PATH when it holds no '/') with args, and does not wait for
// it: its end is collected in the background, so it leaves no zombie. The arguments are
// bytes and reach the program unchanged, never through a shell. 0 when it started, else
// the error number (ENOENT: there is no such program).
int StartDetached(const std::string& program, const std::vector<std::string>& args);

} // namespace odbcrun
