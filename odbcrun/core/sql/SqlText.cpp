/*
 * Skips blanks and T-SQL comments in UTF-16 text: SqlCommentEnd measures one comment, and
 * SkipBlanksAndComments alternates it with blanks.
 */
#include "odbcrun/core/sql/SqlText.h"

namespace odbcrun {

bool IsSqlBlank(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

size_t SqlCommentEnd(std::u16string_view text, size_t at) {
    if (text.substr(at, 2) == u"--") {
        // The line feed belongs to the comment; without one, the comment runs to the end of the
        // text.
        const size_t end = text.find(u'\n', at);
        return end == std::u16string_view::npos ? text.size() : end + 1;
    }
    if (text.substr(at, 2) != u"/*") {
        return at;
    }
    int depth = 0;
    do {
        if (text.substr(at, 2) == u"/*") {
            ++depth;
            at += 2;
        } else if (text.substr(at, 2) == u"*/") {
            --depth;
            at += 2;
        } else {
            ++at;
        }
    } while (depth > 0 && at < text.size());
    return at;
}

size_t SkipBlanksAndComments(std::u16string_view text, size_t at) {
    while (at < text.size()) {
        if (IsSqlBlank(text[at])) {
            ++at;
            continue;
        }
        const size_t end = SqlCommentEnd(text, at);
        if (end == at) {
            break;
        }
        at = end;
    }
    return at;
}

} // namespace odbcrun
