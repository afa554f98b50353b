/*
 * Builds the USE and CREATE DATABASE statements as UTF-16 text by concatenation, escaping each
 * user-supplied part for where it lands. Names inside brackets get ']' doubled and file paths
 * inside single quotes get '\'' doubled. A logical file name is bracketed only when it is not a
 * plain identifier.
 */
#include "odbcrun/ui/DatabaseStatements.h"

namespace {

// Each copy of quote is followed by a second one, so a]b with ']' gives a]]b.
std::u16string Doubled(const std::u16string& text, char16_t quote) {
    std::u16string out;
    out.reserve(text.size());
    for (const char16_t c : text) {
        out += c;
        if (c == quote)
            out += c;
    }
    return out;
}

// Plain means ASCII letters, '_' and digits, with no digit first: db1 is plain, 1db and my db are
// not.
bool IsPlainIdentifier(const std::u16string& name) {
    if (name.empty())
        return false;
    for (size_t i = 0; i < name.size(); ++i) {
        const char16_t c = name[i];
        const bool letter = (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || c == u'_';
        const bool digit = c >= u'0' && c <= u'9';
        if (!letter && !(digit && i > 0))
            return false;
    }
    return true;
}

std::u16string LogicalName(const std::u16string& database, const char16_t* suffix) {
    const std::u16string name = database + suffix;
    return IsPlainIdentifier(name) ? name : u"[" + Doubled(name, u']') + u"]";
}

} // namespace

std::u16string BuildUseStatement(const std::u16string& database) {
    return u" use [" + Doubled(database, u']') + u"]";
}

std::u16string BuildCreateDatabaseStatement(const std::u16string& database,
                                            const std::u16string& dataFile,
                                            const std::u16string& logFile) {
    return u"CREATE DATABASE [" + Doubled(database, u']') + u"] ON (Name = " +
           LogicalName(database, u"_dat") + u", Filename='" + Doubled(dataFile, u'\'') +
           u"') LOG ON (Name=" + LogicalName(database, u"_log") + u", Filename='" +
           Doubled(logFile, u'\'') + u"')";
}
