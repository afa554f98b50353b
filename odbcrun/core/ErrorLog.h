#pragma once

#include <functional>
#include <string>
#include <string_view>

// Told the text of the message box when the log can't be opened ("Could not open or
// create log file:..." filled with the path and the error code).
using ErrorLogOpenFailed = std::function<void(const std::u16string& text)>;

// Appends one record (text, CR LF, and "/* message */" CR LF when a message is given, the
// message made CommentSafe) to the UTF-16 log at logPath; a new file starts with FF FE. 0,
// or -1 when it can't be opened.
int WriteErrorLog(const std::u16string& logPath, const std::u16string& text,
                  const std::u16string* message, const ErrorLogOpenFailed& onOpenFailed);

// The text as it may stand inside a "/* ... */" comment of the log: "*/" would end the
// comment early and "/*" would open a nested one, so either becomes "* /" or "/ *". The
// repaired log is run as SQL again, and its comments must stay comments.
std::u16string CommentSafe(std::u16string_view text);

// Logs one failed statement: the script's header first when firstFailure is given and
// armed (it is then disarmed), then the failure record. Nothing is written for an empty
// logPath. A data file passes neither firstFailure nor scriptPath. True when the failure
// record was written.
bool LogFailure(const std::u16string& logPath, bool* firstFailure, const std::u16string* scriptPath,
                const std::u16string& statement, const std::u16string& message,
                const ErrorLogOpenFailed& onOpenFailed);
