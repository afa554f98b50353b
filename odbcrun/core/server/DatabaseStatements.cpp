/*
 * Builds the use and create statements by quoting user values: names go in brackets and file paths
 * become string literals, each doubling its closing unit inside. Logical file names stay bare when
 * they are plain identifiers and are bracketed otherwise.
 */
#include "odbcrun/core/server/DatabaseStatements.h"

namespace odbcrun {

namespace {

// text between open and close, with every close inside it doubled.
std::u16string Quoted(const std::u16string& text, char16_t open, char16_t close) {
    std::u16string out;
    // Two extra units are reserved for the delimiters; doubled closers may still make the string
    // grow.
    out.reserve(text.size() + 2);
    out += open;
    for (char16_t c : text) {
        out += c;
        // Doubling lets the server read the closer as text: a]b gives [a]]b] and O'Brien gives
        // 'O''Brien'.
        if (c == close) {
            out += c;
        }
    }
    out += close;
    return out;
}

std::u16string Bracketed(const std::u16string& name) {
    return Quoted(name, u'[', u']');
}

std::u16string Literal(const std::u16string& text) {
    return Quoted(text, u'\'', u'\'');
}

bool IsAsciiLetter(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

// A regular identifier of the server: a letter, "_", "@" or "#", then letters, digits and
// "_", "@", "#", "$".
bool IsPlainIdentifier(const std::u16string& name) {
    // Units from 0x80 up are not plain here, so names holding them are bracketed.
    if (name.empty() ||
        !(IsAsciiLetter(name[0]) || name[0] == u'_' || name[0] == u'@' || name[0] == u'#')) {
        return false;
    }
    for (char16_t c : name) {
        if (!(IsAsciiLetter(c) || (c >= u'0' && c <= u'9') || c == u'_' || c == u'@' || c == u'#' ||
              c == u'$')) {
            return false;
        }
    }
    return true;
}

std::u16string LogicalName(const std::u16string& name) {
    // For example, sales_dat stays bare, while my db_dat becomes [my db_dat].
    return IsPlainIdentifier(name) ? name : Bracketed(name);
}

} // namespace

std::u16string UseStatement(const std::u16string& name) {
    return u" use " + Bracketed(name);
}

std::u16string CreateDatabaseStatement(const std::u16string& name, const std::u16string& dataFile,
                                       const std::u16string& logFile) {
    return u"CREATE DATABASE " + Bracketed(name) + u" ON (Name = " + LogicalName(name + u"_dat") +
           u", Filename=" + Literal(dataFile) + u") LOG ON (Name=" + LogicalName(name + u"_log") +
           u", Filename=" + Literal(logFile) + u")";
}

} // namespace odbcrun
