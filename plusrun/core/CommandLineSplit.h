#pragma once

#include <string>
#include <string_view>
#include <vector>

// Splits a command line into arguments as Windows programs do (CommandLineToArgvW), so
// quoting means what it means there:
// - the first argument runs to the first blank or tab, or, when it starts with a double
//   quote, to the next double quote; backslashes are plain characters in it;
// - after it, blanks and tabs outside quotes separate arguments; a double quote toggles
//   quoting and is dropped; 2n backslashes before a double quote give n backslashes, 2n+1
//   give n backslashes and a literal double quote; backslashes elsewhere are plain;
// - a doubled double quote inside quotes gives a literal double quote and ends the quoting.
// An empty or blank line gives no arguments.
std::vector<std::string> SplitCommandLine(std::string_view line);
