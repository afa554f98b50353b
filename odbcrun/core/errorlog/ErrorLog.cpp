/*
 * Appends failed statements to a UTF-16LE error log. A new or empty file is started with a byte
 * order mark. Each record is one optional script header line, the statement, and the server's
 * message inside a comment. AppendRecord checks the file's kind, writes the whole record in one
 * unbuffered write, and cuts a regular file back to its earlier size if that write or the close
 * fails. LogRecord writes the script header only with the first record logged for a script.
 * ErrorLogRecorder counts logged and unlogged records and reports only its first failure.
 */
#include "odbcrun/core/errorlog/ErrorLog.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/errorlog/ErrorLogRecords.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <memory>
#include <string>
#include <system_error>
#include <utility>

namespace odbcrun {

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void AppendUtf16Le(std::string& out, std::u16string_view text) {
    for (const char16_t c : text) {
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
}

std::u16string Decimal(int n) {
    const std::string digits = std::to_string(n);
    return std::u16string(digits.begin(), digits.end());
}

// Returns false so that callers can write return Fail(...). An empty reason is replaced with the
// system's text for the error code.
bool Fail(ErrorLogFailure* failure, int errorCode, std::u16string reason = {}) {
    if (failure) {
        failure->m_nErrorCode = errorCode;
        failure->m_strReason =
            reason.empty() ? FromUtf8(std::generic_category().message(errorCode)) : reason;
    }
    return false;
}

// A log is a regular file or a device that takes writes (/dev/null); anything else is
// refused before it is opened: opening a FIFO for writing waits for a reader.
bool CheckKind(const std::string& native, ErrorLogFailure* failure) {
    const common::FileKind kind = common::FileKindAt(native);
    switch (kind) {
    // A missing file passes because opening it for appending creates it.
    case common::FileKind::Missing:
    case common::FileKind::Regular:
    case common::FileKind::CharacterDevice:
        return true;
    case common::FileKind::Folder:
        return Fail(failure, EISDIR);
    default:
        return Fail(failure, EINVAL,
                    u"it is " + FromUtf8(common::FileKindName(kind)) + u", not a regular file");
    }
}

// Writes bytes to the end of the log in one write; when that fails, the log is cut back to
// its size before it, so no part of them stays.
bool AppendRecord(const std::string& native, const std::u16string& text,
                  const std::u16string* prefix, const std::u16string* message,
                  ErrorLogFailure* failure) {
    if (!CheckKind(native, failure))
        return false;
    errno = 0;
    File file(common::OpenNativeFile(native, "ab"));
    if (!file)
        return Fail(failure, errno);
    // Unbuffered: the record reaches the file in one write of the whole.
    std::setvbuf(file.get(), nullptr, _IONBF, 0);
    // The size before the write decides whether a byte order mark is needed, and it is what a
    // failed write is cut back to.
    std::int64_t before = 0;
    if (common::SeekFile(file.get(), 0, SEEK_END) == 0)
        before = std::max<std::int64_t>(0, common::TellFile(file.get()));

    std::string record;
    if (before == 0)
        record = "\xFF\xFE";
    if (prefix) {
        AppendUtf16Le(record, *prefix);
        AppendUtf16Le(record, u"\r\n");
    }
    AppendUtf16Le(record, text);
    AppendUtf16Le(record, u"\r\n");
    if (message) {
        AppendUtf16Le(record, u"/* ");
        AppendUtf16Le(record, CommentSafe(*message));
        AppendUtf16Le(record, u" */\r\n");
    }

    errno = 0;
    const bool written = std::fwrite(record.data(), 1, record.size(), file.get()) == record.size();
    int error = errno;
    // The stream is released before it is closed, so the unique_ptr cannot close it a second time.
    // A failed close counts as a failed write.
    const bool closed = std::fclose(file.release()) == 0;
    if (written && closed)
        return true;
    // The write's error is kept first, then the close's, then EIO when neither set errno.
    if (error == 0)
        error = errno != 0 ? errno : EIO;
    // Only a regular file is cut back; a device such as /dev/null has no size to restore. A
    // failure to cut back is ignored.
    if (common::FileKindAt(native) == common::FileKind::Regular) {
        std::error_code ec;
        std::filesystem::resize_file(common::NativeFilePath(native),
                                     static_cast<std::uintmax_t>(before), ec);
    }
    return Fail(failure, error);
}

} // namespace

int WriteErrorLog(const std::u16string& logPath, const std::u16string& text,
                  const std::u16string* message, ErrorLogFailure* failure) {
    return AppendRecord(NativePath(logPath), text, nullptr, message, failure) ? 0 : -1;
}

// Returns the reason the log could not be written to, or empty when it can. A file the probe
// creates is removed again, so checking leaves no empty log behind.
std::u16string ErrorLogProblem(const std::u16string& logPath) {
    const std::string native = NativePath(logPath);
    ErrorLogFailure failure;
    if (!CheckKind(native, &failure))
        return failure.m_strReason;
    const bool existed = common::FileKindAt(native) != common::FileKind::Missing;
    errno = 0;
    File file(common::OpenNativeFile(native, "ab"));
    if (!file)
        return FromUtf8(std::generic_category().message(errno));
    file.reset();
    if (!existed) {
        std::error_code ec;
        std::filesystem::remove(common::NativeFilePath(native), ec);
    }
    return std::u16string();
}

// For example: "Could not open or create log file:", the path, "Error code 13", then the reason,
// each on its own line.
std::u16string ErrorLogFailedText(const std::u16string& logPath, const ErrorLogFailure& failure) {
    return u"Could not open or create log file:\n" + logPath + u"\nError code " +
           Decimal(failure.m_nErrorCode) + u"\n" + failure.m_strReason;
}

std::u16string CommentSafe(std::u16string_view text) {
    std::u16string safe;
    safe.reserve(text.size());
    for (const char16_t c : text) {
        // The pair's second character gets a blank in front of it.
        if (!safe.empty() &&
            ((safe.back() == u'*' && c == u'/') || (safe.back() == u'/' && c == u'*'))) {
            safe += u' ';
        }
        safe += c;
    }
    return safe;
}

namespace {

bool LogRecord(const std::u16string& logPath, bool* firstFailure, const std::u16string* scriptPath,
               const std::u16string& text, const std::u16string& message,
               ErrorLogFailure* failure) {
    // Returns without setting failure; the recorder checks for an empty path itself before
    // calling.
    if (logPath.empty()) {
        return false;
    }
    // A header without its record would name a script with nothing under it.
    std::u16string header;
    const bool withHeader = firstFailure && *firstFailure && scriptPath;
    if (withHeader)
        header = u"/* ===== File '" + CommentSafe(DisplayName(*scriptPath)) + u"' ===== */";
    if (!AppendRecord(NativePath(logPath), text, withHeader ? &header : nullptr, &message, failure))
        return false;
    // The flag is cleared only after a successful write, so a header that failed is written again
    // with the script's next record.
    if (firstFailure)
        *firstFailure = false;
    return true;
}

} // namespace

bool LogFailure(const std::u16string& logPath, bool* firstFailure, const std::u16string* scriptPath,
                const std::u16string& statement, const std::u16string& message,
                ErrorLogFailure* failure) {
    return LogRecord(logPath, firstFailure, scriptPath, statement, message, failure);
}

// An empty result means the statement was not cut short. HY008 is the ODBC state for a cancelled
// operation. A lost connection is reported before a cancel.
std::u16string CutShortReason(bool connectionLost, const Outcome& failure) {
    if (connectionLost) {
        return u"connection lost";
    }
    if (!failure.m_strCancelledBy.empty() || failure.First().m_strState == u"HY008") {
        return u"cancelled";
    }
    return std::u16string();
}

bool LogLeftToResume(const std::u16string& logPath, bool* firstFailure,
                     const std::u16string* scriptPath, const std::u16string& statement,
                     const std::u16string& message, std::u16string_view why,
                     ErrorLogFailure* failure) {
    ErrorLogRecord record;
    record.m_strStatement = statement;
    record.m_strLeftToResume = LeftToResumeLine(why);
    std::u16string text = RecordText(record, false);
    text.resize(text.size() - 2); // the record's own line end comes with it
    // Goes through LogRecord, so the header rule is the same as for a plain failure.
    return LogRecord(logPath, firstFailure, scriptPath, text, message, failure);
}

ErrorLogRecorder::ErrorLogRecorder(std::u16string logPath, ErrorLogFailed onFirstFailure)
    : m_strLogPath(std::move(logPath)), m_onFirstFailure(std::move(onFirstFailure)) {}

void ErrorLogRecorder::Log(bool* firstFailure, const std::u16string* scriptPath,
                           const std::u16string& statement, const std::u16string& message,
                           std::u16string_view cutShort) {
    // With no log path, nothing is written or counted.
    if (m_strLogPath.empty())
        return;
    ErrorLogFailure failure;
    const bool logged = cutShort.empty() ? LogFailure(m_strLogPath, firstFailure, scriptPath,
                                                      statement, message, &failure)
                                         : LogLeftToResume(m_strLogPath, firstFailure, scriptPath,
                                                           statement, message, cutShort, &failure);
    if (logged) {
        ++m_nLogged;
        return;
    }
    // Only the first failure keeps its reason and calls the callback; later failures are only
    // counted.
    if (m_nNotLogged++ == 0) {
        m_strProblem = failure.m_strReason;
        if (m_onFirstFailure)
            m_onFirstFailure(ErrorLogFailedText(m_strLogPath, failure));
    }
}

} // namespace odbcrun
