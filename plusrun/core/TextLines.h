#pragma once

#include <istream>
#include <string>

namespace plusrun {

// Reads the next line of an 8-bit text file: LF ends a line, a CR just before the LF is not
// part of it, and a last line without a line end is still a line. A line longer than
// kMaxLineBytes is read to its end but kept cut to one byte more than that, with bTooLong
// set, so however long it is it costs no more memory.
bool ReadTextLine(std::istream& in, std::string& line, bool& bTooLong);

// The longest batch-file line taken; no script name is that long.
constexpr std::size_t kMaxLineBytes = 32 * 1024;

} // namespace plusrun
