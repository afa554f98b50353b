#pragma once

#include "odbcrun/core/server/Outcome.h"

#include <functional>
#include <string>
#include <string_view>

namespace odbcrun {

// Why a record could not be written.
struct ErrorLogFailure {
    int m_nErrorCode = 0;       // the system's error code (ENOSPC, EISDIR ...)
    std::u16string m_strReason; // the system's words for it, or what stands at the path
};

// Appends one record (text, CR LF, and "/* message */" CR LF when a message is given, the
// message made CommentSafe) to the UTF-16 log at logPath; a new file starts with FF FE. The
// record goes out in one write, and a write cut short is taken back, so the log never holds
// part of a record. 0, or -1 when nothing was written; failure (when given) then says why.
// A log that is no file (a folder, a FIFO, a socket) is refused
// without being opened, so it never blocks the run; a device such as /dev/null is taken.
int WriteErrorLog(const std::u16string& logPath, const std::u16string& text,
                  const std::u16string* message, ErrorLogFailure* failure = nullptr);

// Why the log at logPath could not take records, in the system's words; empty when it
// can. A missing log is created to try it and removed again. Asked before a run.
std::u16string ErrorLogProblem(const std::u16string& logPath);

// The message box of a record that could not be written: "Could not open or create log
// file:\n<path>\nError code <code>", then a line with the reason.
std::u16string ErrorLogFailedText(const std::u16string& logPath, const ErrorLogFailure& failure);

// The text as it may stand inside a "/* ... */" comment of the log: "*/" would end the
// comment early and "/*" would open a nested one, so either becomes "* /" or "/ *". The
// repaired log is run as SQL again, and its comments must stay comments.
std::u16string CommentSafe(std::u16string_view text);

// Logs one failed statement: the script's header first when firstFailure is given and
// armed, then the failure record, the two in one write. firstFailure is disarmed once the
// header is written. Nothing is written for an empty logPath. A data file passes neither
// firstFailure nor scriptPath. True when the failure record was written; failure (when
// given) says why it could not be.
bool LogFailure(const std::u16string& logPath, bool* firstFailure, const std::u16string* scriptPath,
                const std::u16string& statement, const std::u16string& message,
                ErrorLogFailure* failure = nullptr);

// Why a failed statement was cut short rather than failing for itself, leaving its batch
// to --resume: "connection lost" when the connection is gone, "cancelled" for a
// statement someone cancelled (the failure names who, or its SQLSTATE is HY008); empty
// otherwise.
std::u16string CutShortReason(bool connectionLost, const Outcome& failure);

// Logs a batch cut short as left to --resume: the script's header as LogFailure does, then
// the line that says so, the batch's lines behind "-- " and the message line, so that a
// rerun of the log never sends it (the resume does). True when it was written.
bool LogLeftToResume(const std::u16string& logPath, bool* firstFailure,
                     const std::u16string* scriptPath, const std::u16string& statement,
                     const std::u16string& message, std::u16string_view why,
                     ErrorLogFailure* failure = nullptr);

// Told the text of the message box when the log can't be written.
using ErrorLogFailed = std::function<void(const std::u16string& text)>;

// A run's error log: logs failures with LogFailure, and when one can't be written tells the
// user once, with the message box of the first such failure, however many follow. It
// counts the failures that were logged and those that were not.
class ErrorLogRecorder {
public:
    ErrorLogRecorder(std::u16string logPath, ErrorLogFailed onFirstFailure);

    // LogFailure (LogLeftToResume when cutShort names why), counted.
    void Log(bool* firstFailure, const std::u16string* scriptPath, const std::u16string& statement,
             const std::u16string& message, std::u16string_view cutShort = {});

    int Logged() const { return m_nLogged; }
    int NotLogged() const { return m_nNotLogged; }
    // Why the first failure that was not logged could not be.
    const std::u16string& Problem() const { return m_strProblem; }

private:
    std::u16string m_strLogPath;
    ErrorLogFailed m_onFirstFailure;
    int m_nLogged = 0;
    int m_nNotLogged = 0;
    std::u16string m_strProblem;
};

} // namespace odbcrun
