#include "odbcrun/core/sql/OpensBatch.h"

#include "odbcrun/core/sql/SqlText.h"

#include <initializer_list>
#include <string>

namespace odbcrun {

namespace {

bool IsWordChar(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_';
}

// The next word, upper-cased, and at moved past it and what follows it.
std::u16string NextWord(std::u16string_view text, size_t& at) {
    at = SkipBlanksAndComments(text, at);
    std::u16string word;
    while (at < text.size() && IsWordChar(text[at])) {
        const char16_t c = text[at++];
        word += c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
    }
    return word;
}

bool OneOf(const std::u16string& word, std::initializer_list<std::u16string_view> words) {
    for (const std::u16string_view w : words) {
        if (word == w) {
            return true;
        }
    }
    return false;
}

} // namespace

bool MustOpenBatch(std::u16string_view batch) {
    size_t at = 0;
    const std::u16string first = NextWord(batch, at);
    std::u16string second = NextWord(batch, at);
    if (first == u"CREATE") {
        if (second == u"OR") {
            if (NextWord(batch, at) != u"ALTER") {
                return false;
            }
            second = NextWord(batch, at);
        }
        return OneOf(second, {u"PROCEDURE", u"PROC", u"FUNCTION", u"TRIGGER", u"VIEW", u"SCHEMA",
                              u"DEFAULT", u"RULE"});
    }
    return first == u"ALTER" &&
           OneOf(second, {u"PROCEDURE", u"PROC", u"FUNCTION", u"TRIGGER", u"VIEW"});
}

} // namespace odbcrun
