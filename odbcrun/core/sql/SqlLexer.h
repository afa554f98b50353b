#pragma once

#include "odbcrun/core/sql/SqlChars.h"

#include <cstddef>
#include <string_view>

namespace odbcrun {

enum class SqlTokenKind : unsigned char {
    Blank,        // a run of blanks
    LineComment,  // '--' to the end of the line, its line feed left out
    BlockComment, // '/*' to its '*/'; block comments nest
    String,       // '...', '' standing for one quote
    NString,      // N'...'
    BracketName,  // [...], ]] standing for one bracket
    QuotedName,   // "...", "" standing for one quote
    Word,         // a name, a keyword, a @variable or a #temporary name
    Number, // digits, a '.', an exponent (1.5e-3), 0x binaries; letters glued to it too (12ab)
    Punct,  // any other unit, alone
};

struct SqlToken {
    SqlTokenKind kind = SqlTokenKind::Punct;
    size_t end = 0;
    char16_t lead = 0; // the token's first unit
    // False when the text ended inside a string, a quoted name or a block comment.
    bool closed = true;
    // Text in pieces: the piece ended before the token did; the next piece goes on with it.
    bool open = false;
};

// Reads T-SQL text token by token, by positions in it: never a copy of the text. Text may also
// come in pieces cut anywhere (a token's units in two pieces, a pair such as '--' or a doubled
// quote split between them): the lexer then holds where the token it was cut in stands (a few
// units of state, never text) and the next piece's first token goes on with it. A token's
// kind may still change in the next piece: 'N' becomes N'...', '-' becomes '--', '.' a number.
class SqlLexer {
public:
    // The token at `at` in text, or the rest of the one the last piece ended in (which may end
    // at `at` itself). more: text is a piece and more text follows it.
    SqlToken Next(std::u16string_view text, size_t at, bool more = false);
    // Whether the last piece ended inside a token.
    bool Open() const { return m_step != Step::None; }
    // The text has ended after the last piece: the token it ended in.
    SqlToken End() { return Next({}, 0, false); }

private:
    enum class Step : unsigned char {
        None,
        Blank,
        LineComment,
        BlockComment,
        Quoted,
        Word,
        Number,
        Minus, // a '-', or the start of '--'
        Slash, // a '/', or the start of '/*'
        Dot,   // a '.', or the start of a number (.5)
        Sign,  // '+' or '-' after a number's exponent letter: part of it when a digit follows
        Done,  // a '+' the last piece ended with, after a number: nothing can follow it
    };

    SqlToken Continue(std::u16string_view text, size_t i, bool more);
    SqlToken Ended(size_t end, bool closed = true);
    SqlToken Cut(size_t end) const;

    Step m_step = Step::None;
    SqlTokenKind m_kind = SqlTokenKind::Punct;
    char16_t m_lead = 0;
    char16_t m_close = 0; // a quoted token's closing unit
    char16_t m_last = 0;  // the last unit read, where it may start a pair with the next
    bool m_bDot = false;  // a number has its '.'
    int m_nDepth = 0;     // block comments open
};

// The token at `at` in the whole text.
inline SqlToken LexSqlToken(std::u16string_view text, size_t at) {
    return SqlLexer().Next(text, at);
}

// Passes over blanks.
size_t SkipSqlBlanks(std::u16string_view text, size_t at);

// Passes over blanks, line comments and block comments.
size_t SkipSqlBlanksAndComments(std::u16string_view text, size_t at);

} // namespace odbcrun
