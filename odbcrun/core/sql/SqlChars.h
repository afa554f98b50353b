#pragma once

#include <algorithm>
#include <cstddef>
#include <string_view>

namespace odbcrun {

// The character classes of T-SQL text, as SQL Server reads them. Units from 0x80 up count as
// letters: names and keywords in scripts may be in any script.

inline bool IsSqlBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

inline bool IsSqlDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

inline bool IsSqlHexDigit(char16_t c) {
    return IsSqlDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

// A unit that may start a word: a name, a keyword, a @variable or a #temporary name.
inline bool IsSqlWordStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'@' ||
           c == u'#' || c >= 0x80;
}

// A unit that may go on a word: one that may start it, a digit or '$'. A keyword glued to
// such a unit is no keyword (`view1`, `proc#p`).
inline bool IsSqlWordChar(char16_t c) {
    return IsSqlWordStart(c) || IsSqlDigit(c) || c == u'$';
}

inline char16_t SqlUpper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// Whether word is keyword (given in upper case), ASCII letters compared without regard to case.
inline bool IsSqlKeyword(std::u16string_view word, std::u16string_view keyword) {
    return word.size() == keyword.size() &&
           std::equal(word.begin(), word.end(), keyword.begin(),
                      [](char16_t a, char16_t b) { return SqlUpper(a) == b; });
}

} // namespace odbcrun
