#pragma once

#include <QString>
#include <string>
#include <string_view>

namespace plusrun {

// plusrun works in 8-bit text: paths, typed logon values and SQL*Plus output. Its code page
// is UTF-8 where the bytes are valid UTF-8 and Windows-1252 otherwise, so output of an old
// client in a Western code page still reads right.
QString FromAnsi(std::string_view text);

// What the user typed, as 8-bit text: UTF-8.
std::string ToAnsi(const QString& text);

// A message of ours with its %s filled with 8-bit text.
QString FilledMessage(const char* format, std::string_view value);

} // namespace plusrun
