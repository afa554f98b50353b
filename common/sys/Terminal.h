#pragma once

#include <ostream>
#include <string>

namespace common {

// Standard input and standard error as a terminal.
bool StdinIsTerminal();
bool StderrIsTerminal();

// Shows prompt on err and reads one line from standard input with echo off, restoring the
// terminal afterwards. False when nothing could be read.
bool ReadHiddenLine(const std::string& prompt, std::ostream& err, std::string& line);

} // namespace common
