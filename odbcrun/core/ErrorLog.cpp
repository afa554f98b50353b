/*
 * Appends failure records to a UTF-16 little-endian error log. Each record is built in memory,
 * with a byte-order mark when the file is empty, and sent in one fwrite. A failure to open, write
 * or close reaches the callback with the same "Could not open" text. LogFailure puts a script's
 * header before its first failure, and CommentSafe keeps message text from closing or nesting the
 * comment that wraps it.
 */
#include "odbcrun/core/ErrorLog.h"

#include "odbcrun/core/ScriptList.h"
#include "odbcrun/core/TextCodec.h"

#include <cerrno>
#include <cstdio>
#include <memory>
#include <string>

namespace {

struct FileCloser {
    void operator()(std::FILE* f) const { std::fclose(f); }
};
using File = std::unique_ptr<std::FILE, FileCloser>;

void AppendUtf16Le(std::string& out, std::u16string_view text) {
    for (const char16_t c : text) {
        // Low byte first, then high byte. A surrogate pair passes through as its two units.
        out += static_cast<char>(c & 0xFF);
        out += static_cast<char>(c >> 8);
    }
}

std::u16string OpenFailedText(const std::u16string& logPath, int errorCode) {
    const std::string code = std::to_string(errorCode);
    return u"Could not open or create log file:\n" + logPath + u"\nError code " +
           std::u16string(code.begin(), code.end());
}

} // namespace

int WriteErrorLog(const std::u16string& logPath, const std::u16string& text,
                  const std::u16string* message, const ErrorLogOpenFailed& onOpenFailed) {
    // Reset so that the code reported comes from this fopen and not an earlier call.
    errno = 0;
    // Binary append: no newline translation touches the UTF-16 bytes, and records already in the
    // file stay.
    File file(std::fopen(NativePath(logPath).c_str(), "ab"));
    if (!file) {
        if (onOpenFailed) {
            onOpenFailed(OpenFailedText(logPath, errno));
        }
        return -1;
    }

    // The whole record goes out in one write so that a reader never sees half of it.
    std::string record;
    // Only a file that is still empty gets FF FE. If the seek fails, no mark is written.
    if (std::fseek(file.get(), 0, SEEK_END) == 0 && std::ftell(file.get()) == 0) {
        record = "\xFF\xFE";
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
    // release() hands the stream to fclose so that the deleter does not close it a second time. A
    // failing fclose can mean buffered bytes never reached the file.
    const bool closed = std::fclose(file.release()) == 0;
    if (!written || !closed) {
        // A full disk must not pass for a logged failure; the user hears of it like an
        // open failure, since the record is lost the same way.
        if (onOpenFailed) {
            onOpenFailed(OpenFailedText(logPath, errno));
        }
        return -1;
    }
    return 0;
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

bool LogFailure(const std::u16string& logPath, bool* firstFailure, const std::u16string* scriptPath,
                const std::u16string& statement, const std::u16string& message,
                const ErrorLogOpenFailed& onOpenFailed) {
    if (logPath.empty()) {
        return false;
    }
    // The header goes out once per script. Its write result is not checked, so the return value
    // speaks only of the failure record.
    if (firstFailure && *firstFailure) {
        *firstFailure = false;
        if (scriptPath) {
            WriteErrorLog(
                logPath, u"/* ===== File '" + CommentSafe(DisplayName(*scriptPath)) + u"' ===== */",
                nullptr, onOpenFailed);
        }
    }
    return WriteErrorLog(logPath, statement, &message, onOpenFailed) == 0;
}
