// The statements the program builds itself, round trip: read back by the server's quoting
// rules ("]" doubled inside brackets, "'" doubled inside string literals), every name and
// path the user gave arrives whole and the fixed text around it is unchanged, so no input
// can end a name or literal early and add SQL of its own.
#include "FuzzCheck.h"

#include "odbcrun/core/script/ExecuteFile.h"
#include "odbcrun/core/server/DatabaseStatements.h"
#include "odbcrun/core/text/TextCodec.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <optional>
#include <string>
#include <string_view>

using namespace odbcrun;

namespace {

// Reads a statement from its start, piece by piece; any mismatch makes it fail for good.
class StatementReader {
public:
    explicit StatementReader(std::u16string_view text) : m_text(text) {}

    void Fixed(std::u16string_view expected) {
        if (m_ok && m_text.substr(m_at, expected.size()) == expected) {
            m_at += expected.size();
        } else {
            m_ok = false;
        }
    }

    // open ... close, a doubled close standing for itself.
    std::u16string Quoted(char16_t open, char16_t close) {
        std::u16string value;
        if (!m_ok || m_at >= m_text.size() || m_text[m_at] != open) {
            m_ok = false;
            return value;
        }
        ++m_at;
        for (;;) {
            if (m_at >= m_text.size()) {
                m_ok = false;
                return value;
            }
            const char16_t c = m_text[m_at++];
            if (c != close) {
                value += c;
            } else if (m_at < m_text.size() && m_text[m_at] == close) {
                value += c;
                ++m_at;
            } else {
                return value;
            }
        }
    }

    // A bracketed name, or a regular identifier: a letter, "_", "@" or "#", then letters,
    // digits, "_", "@", "#" and "$".
    std::u16string Name() {
        if (m_ok && m_at < m_text.size() && m_text[m_at] == u'[') {
            return Quoted(u'[', u']');
        }
        const auto letter = [](char16_t c) {
            return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
        };
        std::u16string value;
        while (m_ok && m_at < m_text.size()) {
            const char16_t c = m_text[m_at];
            const bool first = value.empty();
            if (!(letter(c) || c == u'_' || c == u'@' || c == u'#' ||
                  (!first && ((c >= u'0' && c <= u'9') || c == u'$')))) {
                break;
            }
            value += c;
            ++m_at;
        }
        if (value.empty()) {
            m_ok = false;
        }
        return value;
    }

    bool AtEndOk() const { return m_ok && m_at == m_text.size(); }

private:
    std::u16string_view m_text;
    size_t m_at = 0;
    bool m_ok = true;
};

void CheckUse(const std::u16string& name) {
    const std::u16string statement = UseStatement(name);
    StatementReader reader(statement);
    reader.Fixed(u" use ");
    const std::u16string read = reader.Quoted(u'[', u']');
    FUZZ_CHECK(reader.AtEndOk() && read == name, "%s", ToUtf8(statement).c_str());
}

void CheckCreate(const std::u16string& name, const std::u16string& data,
                 const std::u16string& log) {
    const std::u16string statement = CreateDatabaseStatement(name, data, log);
    StatementReader reader(statement);
    reader.Fixed(u"CREATE DATABASE ");
    const std::u16string readName = reader.Quoted(u'[', u']');
    reader.Fixed(u" ON (Name = ");
    const std::u16string dataName = reader.Name();
    reader.Fixed(u", Filename=");
    const std::u16string dataFile = reader.Quoted(u'\'', u'\'');
    reader.Fixed(u") LOG ON (Name=");
    const std::u16string logName = reader.Name();
    reader.Fixed(u", Filename=");
    const std::u16string logFile = reader.Quoted(u'\'', u'\'');
    reader.Fixed(u")");
    FUZZ_CHECK(reader.AtEndOk() && readName == name && dataName == name + u"_dat" &&
                   dataFile == data && logName == name + u"_log" && logFile == log,
               "%s", ToUtf8(statement).c_str());
}

// The table a data file loads into: its name after the last separator (the whole path when
// the only separator leads it) without its last four characters.
std::u16string ReferenceTableName(const std::u16string& path) {
    const size_t separator = path.find_last_of(u"\\/");
    std::u16string name =
        separator == std::u16string::npos || separator == 0 ? path : path.substr(separator + 1);
    name.resize(name.size() - std::min<size_t>(4, name.size()));
    return name;
}

// A data file's name as the list file gives its bytes: the server gets it decoded, each byte
// that is not part of valid UTF-8 as the ISO 8859-1 character of its value.
void CheckBulkInsert(const std::string& bytes) {
    const std::u16string path = FromUtf8(bytes);
    const std::u16string statement = BulkInsertStatement(FromNativeBytes(bytes));
    StatementReader reader(statement);
    reader.Fixed(u"BULK INSERT dbo.");
    const std::u16string table = reader.Quoted(u'[', u']');
    reader.Fixed(u"\r\n FROM ");
    const std::u16string from = reader.Quoted(u'\'', u'\'');
    reader.Fixed(u" WITH\r\n (FIELDTERMINATOR = '\\t',DATAFILETYPE='widechar',ROWTERMINATOR = "
                 u"'\\n')");
    FUZZ_CHECK(reader.AtEndOk() && table == ReferenceTableName(path) && from == path, "%s",
               ToUtf8(statement).c_str());
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider provider(data, size);
    const std::u16string name = FromUtf8(provider.ConsumeRandomLengthString());
    const std::string dataFile = provider.ConsumeRandomLengthString();
    const std::string logFile = provider.ConsumeRemainingBytesAsString();
    CheckUse(name);
    CheckCreate(name, FromUtf8(dataFile), FromUtf8(logFile));
    CheckBulkInsert(dataFile + ".bcp");
    CheckBulkInsert(logFile);
    return 0;
}
