#include "odbcrun/core/script/ExecuteFile.h"

#include "odbcrun/core/script/BatchSplitter.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/script/ScriptReader.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>

namespace odbcrun {

namespace {

// Doubles every occurrence of quote, so the text can't end the quoted part it stands in.
std::u16string Escaped(std::u16string_view text, char16_t quote) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        out += c;
        if (c == quote) {
            out += c;
        }
    }
    return out;
}

} // namespace

std::u16string BulkInsertStatement(const std::u16string& nativePath) {
    // The server opens the file by a name in its own character set: a byte of the name
    // that is not UTF-8 goes as the ISO 8859-1 character of its value.
    const std::u16string path = DisplayName(nativePath);
    // The table is named for the file: the part after the last separator (all of the path
    // when the only separator leads it), without its four-character extension.
    const size_t separator = path.find_last_of(u"\\/");
    std::u16string_view name(path);
    if (separator != std::u16string::npos && separator > 0) {
        name.remove_prefix(separator + 1);
    }
    name.remove_suffix(std::min<size_t>(4, name.size()));
    return u"BULK INSERT dbo.[" + Escaped(name, u']') + u"]\r\n FROM '" + Escaped(path, u'\'') +
           u"' WITH\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',ROWTERMINATOR = '\\n')";
}

int ExecuteFile(const std::u16string& path, ScriptSteps& steps, const std::atomic<int>& runState,
                std::optional<ScriptContent>* content) {
    if (IsDataFile(path)) {
        // The server opens the data file itself. Its one statement is a batch with its own
        // transaction, so that a journal's record of it commits with its rows.
        std::u16string statement = BulkInsertStatement(path);
        steps.Begin();
        steps.Execute(statement, nullptr);
        steps.Commit();
        steps.End();
        return EXECUTE_FILE_OK;
    }

    ScriptReader reader(runState);
    if (!reader.Open(path)) {
        return EXECUTE_FILE_OPEN_FAILED;
    }
    steps.Begin();
    BatchSplitter splitter(steps, path, runState, reader);
    int result = EXECUTE_FILE_OK;
    std::u16string_view text;
    for (;;) {
        if (!reader.Next(text)) {
            // Half a statement must not reach the server: the pending batch is dropped, as
            // after a stop, and the caller learns of it from the result.
            result = EXECUTE_FILE_READ_FAILED;
            break;
        }
        if (text.empty()) {
            splitter.Finish();
            if (content) {
                *content = reader.Content();
            }
            break;
        }
        if (!splitter.Scan(text)) {
            result = EXECUTE_FILE_STOPPED;
            break;
        }
    }
    reader.Close();
    steps.End();
    return result;
}

} // namespace odbcrun
