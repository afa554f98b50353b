#pragma once

#include <string>
#include <string_view>

namespace odbcrun {

// A server's or driver's message as a window shows it: every run of blanks, tabs and line
// ends becomes one blank, and none is left at either end. Logs keep the message as it came.
std::u16string TidyServerMessage(std::u16string_view message);

} // namespace odbcrun
