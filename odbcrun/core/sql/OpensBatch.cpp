/*
 * Decides whether a batch must stand alone on SQL Server by reading its first two to four words
 * with the SQL lexer, skipping blanks and comments between them.
 */
#include "odbcrun/core/sql/OpensBatch.h"

#include "odbcrun/core/sql/SqlLexer.h"

#include <initializer_list>

namespace odbcrun {

namespace {

// The next word, and at moved past it and what went before it; empty when blanks and
// comments lead to something else.
std::u16string_view NextWord(std::u16string_view text, size_t& at) {
    at = SkipSqlBlanksAndComments(text, at);
    const SqlToken token = LexSqlToken(text, at);
    // A token that is not a word leaves at where it was, so every later call returns empty too; a
    // batch that opens with [CREATE] or a string never matches.
    if (token.kind != SqlTokenKind::Word) {
        return {};
    }
    const std::u16string_view word = text.substr(at, token.end - at);
    at = token.end;
    return word;
}

bool OneOf(std::u16string_view word, std::initializer_list<std::u16string_view> words) {
    for (const std::u16string_view keyword : words) {
        if (IsSqlKeyword(word, keyword)) {
            return true;
        }
    }
    return false;
}

} // namespace

bool MustOpenBatch(std::u16string_view batch) {
    size_t at = 0;
    const std::u16string_view first = NextWord(batch, at);
    std::u16string_view second = NextWord(batch, at);
    if (IsSqlKeyword(first, u"CREATE")) {
        // OR must be followed by ALTER, and then the fourth word decides: CREATE OR ALTER PROC
        // gives true, CREATE OR REPLACE VIEW gives false.
        if (IsSqlKeyword(second, u"OR")) {
            if (!IsSqlKeyword(NextWord(batch, at), u"ALTER")) {
                return false;
            }
            second = NextWord(batch, at);
        }
        return OneOf(second, {u"PROCEDURE", u"PROC", u"FUNCTION", u"TRIGGER", u"VIEW", u"SCHEMA",
                              u"DEFAULT", u"RULE"});
    }
    // ALTER takes a shorter list, so ALTER SCHEMA gives false.
    return IsSqlKeyword(first, u"ALTER") &&
           OneOf(second, {u"PROCEDURE", u"PROC", u"FUNCTION", u"TRIGGER", u"VIEW"});
}

} // namespace odbcrun
