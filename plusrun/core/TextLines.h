#pragma once

#include <istream>
#include <string>

// Reads the next line of an 8-bit text file: LF ends a line, a CR just before the LF is not
// part of it, and a last line without a line end is still a line. Lines have no length limit.
bool ReadTextLine(std::istream& in, std::string& line);
