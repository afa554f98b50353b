// The error log read back for a rerun: what the run wrote parses to the records it wrote.
//
// The first byte chooses what the rest is. Even: scripts, each with a few failures (a
// statement and the driver's message), logged by LogFailure, or as a batch left to
// --resume by LogLeftToResume, into a fresh log. Read back, through DecodeErrorLog as
// written (UTF-16 with FF FE) and re-encoded as UTF-8 (with and without the editor's mark;
// without it only when the text holds no U+0000, whose NUL bytes may read as UTF-16),
// ParseErrorLog must give each failure in order: its statement as it was, its message line
// "/* " + CommentSafe(message) + " */", its script's header line, and the line that leaves
// it to --resume when it was so logged. A statement here is as the run reads them from a
// script: no blank line at its start or end, and no line of it starts with "/*" (a line
// that is a comment of its own would read as a message or a header). A message is one line
// ending with ",SQLSTATE,native", or is empty. Odd: arbitrary bytes, which must decode and
// parse without harm into records that each hold a statement (or are left to --resume),
// and which the streaming reader, a buffer of 1 to 16 bytes at a time, must read into the
// same records as the whole text parsed at once.
#include "FuzzCheck.h"
#include "MemoryFile.h"

#include "odbcrun/core/errorlog/ErrorLog.h"
#include "odbcrun/core/errorlog/ErrorLogReader.h"
#include "odbcrun/core/errorlog/ErrorLogRecords.h"
#include "odbcrun/core/text/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

using namespace odbcrun;

namespace {

std::u16string Units(FuzzedDataProvider& provider, size_t most) {
    const std::string bytes = provider.ConsumeRandomLengthString(most * 2);
    std::u16string units;
    for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
        units += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                       static_cast<unsigned char>(bytes[i + 1]) << 8);
    }
    return units;
}

std::u16string Statement(FuzzedDataProvider& provider) {
    const std::u16string body = Units(provider, 200);
    std::u16string statement = u"-";
    for (size_t i = 0; i < body.size(); ++i) {
        if (i + 1 < body.size() && body[i] == u'/' && body[i + 1] == u'*' &&
            statement.back() == u'\n') {
            statement += u' ';
        }
        statement += body[i];
    }
    return statement + u";";
}

std::u16string Message(FuzzedDataProvider& provider) {
    if (provider.ConsumeBool()) {
        return {};
    }
    std::u16string message = Units(provider, 100);
    std::erase(message, u'\n');
    const std::string state = provider.ConsumeBool() ? "HY000" : "42S02";
    const std::string native = std::to_string(provider.ConsumeIntegral<int>());
    return message + u"," + std::u16string(state.begin(), state.end()) + u"," +
           std::u16string(native.begin(), native.end());
}

void CheckRecords(const std::vector<ErrorLogRecord>& got, const std::vector<ErrorLogRecord>& want,
                  const char* form) {
    FUZZ_CHECK(got.size() == want.size(), "%s: %zu records, %zu written", form, got.size(),
               want.size());
    for (size_t i = 0; i < want.size(); ++i) {
        FUZZ_CHECK(got[i].m_strStatement == want[i].m_strStatement,
                   "%s: record %zu's statement [%s] for [%s]", form, i,
                   ToUtf8(got[i].m_strStatement).c_str(), ToUtf8(want[i].m_strStatement).c_str());
        FUZZ_CHECK(got[i].m_strMessage == want[i].m_strMessage,
                   "%s: record %zu's message [%s] for [%s]", form, i,
                   ToUtf8(got[i].m_strMessage).c_str(), ToUtf8(want[i].m_strMessage).c_str());
        FUZZ_CHECK(got[i].m_strHeader == want[i].m_strHeader,
                   "%s: record %zu's header [%s] for [%s]", form, i,
                   ToUtf8(got[i].m_strHeader).c_str(), ToUtf8(want[i].m_strHeader).c_str());
        FUZZ_CHECK(got[i].m_strLeftToResume == want[i].m_strLeftToResume,
                   "%s: record %zu left to --resume [%s] for [%s]", form, i,
                   ToUtf8(got[i].m_strLeftToResume).c_str(),
                   ToUtf8(want[i].m_strLeftToResume).c_str());
    }
}

std::u16string ThroughUtf8(const std::u16string& text) {
    return FromUtf8(ToUtf8(text));
}

void CheckWritten(FuzzedDataProvider& provider) {
    static MemoryFile file;
    file.Write("");
    const std::string native = file.Path();
    const std::u16string path(native.begin(), native.end());

    std::vector<ErrorLogRecord> written;
    const int scripts = provider.ConsumeIntegralInRange(1, 3);
    for (int s = 0; s < scripts; ++s) {
        std::u16string script = Units(provider, 40);
        std::erase(script, u'\n');
        const std::u16string header =
            u"/* ===== File '" + CommentSafe(DisplayName(script)) + u"' ===== */";
        bool first = true;
        const int failures = provider.ConsumeIntegralInRange(1, 3);
        for (int f = 0; f < failures; ++f) {
            const std::u16string statement = Statement(provider);
            const std::u16string message = Message(provider);
            const bool left = provider.ConsumeBool();
            FUZZ_CHECK(
                left ? LogLeftToResume(path, &first, &script, statement, message, u"cancelled")
                     : LogFailure(path, &first, &script, statement, message),
                "the failure was not logged");
            written.push_back({header, statement, u"/* " + CommentSafe(message) + u" */",
                               left ? LeftToResumeLine(u"cancelled") : u""});
        }
    }

    std::ifstream in(native, std::ios::binary);
    const std::string bytes{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
    const std::u16string text = DecodeErrorLog(bytes);
    CheckRecords(ParseErrorLog(text), written, "UTF-16");

    // As an editor saves it again: UTF-8, with or without its mark.
    const std::string utf8 = ToUtf8(text);
    if (!IsValidUtf8(utf8)) {
        return;
    }
    for (ErrorLogRecord& record : written) {
        record = {ThroughUtf8(record.m_strHeader), ThroughUtf8(record.m_strStatement),
                  ThroughUtf8(record.m_strMessage), record.m_strLeftToResume};
    }
    // Without a mark, NUL bytes where UTF-16 has them read as UTF-16: a text holding U+0000
    // is told as UTF-8 only by its mark.
    if (text.find(u'\0') == std::u16string::npos) {
        CheckRecords(ParseErrorLog(DecodeErrorLog(utf8)), written, "UTF-8");
    }
    CheckRecords(ParseErrorLog(DecodeErrorLog("\xEF\xBB\xBF" + utf8)), written, "UTF-8 marked");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    if (size == 0) {
        return 0;
    }
    if (data[0] % 2 == 0) {
        FuzzedDataProvider provider(data + 1, size - 1);
        CheckWritten(provider);
    } else {
        const std::string_view bytes(reinterpret_cast<const char*>(data) + 1, size - 1);
        const std::vector<ErrorLogRecord> whole = ParseErrorLog(DecodeErrorLog(bytes));
        for (const ErrorLogRecord& record : whole) {
            FUZZ_CHECK(!record.m_strStatement.empty() || !record.m_strLeftToResume.empty(),
                       "a record without a statement");
        }
        std::istringstream in{std::string(bytes)};
        ErrorLogSurvey survey;
        FUZZ_CHECK(SurveyErrorLog(in, survey), "the survey failed");
        in.clear();
        in.seekg(0);
        ErrorLogReader reader(in, survey.m_format, 1 + data[0] / 16);
        std::vector<ErrorLogRecord> streamed;
        ErrorLogRecord record;
        while (reader.Next(record)) {
            streamed.push_back(record);
        }
        CheckRecords(streamed, whole, "streamed");
    }
    return 0;
}
