/*
 * Checks the SQL tokenizer in two ways: by lexing each text whole with LexSqlToken, and by feeding
 * it to a SqlLexer in pieces of one, two and three units. Both ways must yield the same kinds,
 * texts and closed flags. Tokens are compared as Lexed values and printed with a narrowed text on
 * a mismatch. Smaller tests cover the skipping helpers and the keyword match.
 */
#include "odbcrun/core/sql/SqlLexer.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using namespace odbcrun;

namespace {

using K = SqlTokenKind;

// A token as its kind, its text and whether it was closed.
struct Lexed {
    K kind;
    std::u16string text;
    // Only unclosed tokens need to state this flag in the cases below.
    bool closed = true;
    // A defaulted comparison over all three fields lets whole token lists be compared with
    // EXPECT_EQ.
    bool operator==(const Lexed&) const = default;
};

std::string Narrow(std::u16string_view text) {
    std::string out;
    for (const char16_t c : text) {
        // Each unit past ASCII becomes '?', so the text serves only for reading a failure.
        out += c < 0x80 ? static_cast<char>(c) : '?';
    }
    return out;
}

std::ostream& operator<<(std::ostream& out, const Lexed& t) {
    // The kind prints as its underlying number.
    return out << static_cast<int>(t.kind) << ":" << Narrow(t.text) << (t.closed ? "" : " (open)");
}

std::vector<Lexed> LexWhole(std::u16string_view text) {
    std::vector<Lexed> tokens;
    for (size_t at = 0; at < text.size();) {
        // Each token's end is an index into the whole text and becomes the next start, so the loop
        // depends on every token ending past where it began.
        const SqlToken token = LexSqlToken(text, at);
        tokens.push_back(
            {token.kind, std::u16string(text.substr(at, token.end - at)), token.closed});
        at = token.end;
    }
    return tokens;
}

// The same text in pieces of `every` units: the tokens come out the same, put together from
// the parts each piece holds.
std::vector<Lexed> LexInPieces(std::u16string_view text, size_t every) {
    std::vector<Lexed> tokens;
    SqlLexer lexer;
    std::u16string part;
    // A token that finishes in this piece is recorded with all the text gathered for it across
    // earlier pieces. An open one runs on into the next piece and is left to gather more.
    const auto take = [&](const SqlToken& token) {
        if (token.open) {
            return;
        }
        std::u16string next;
        // Fed "1e-x" one unit at a time, the number "1e" closes only once "x" arrives, and by then
        // "-" is already in the part. That last unit is handed on to the sign's own token.
        if (token.kind == K::Number && lexer.Open()) {
            // The piece ended on the number's sign, which turned out the next token's.
            next = part.substr(part.size() - 1);
            part.pop_back();
        }
        tokens.push_back({token.kind, part, token.closed});
        // Whatever was handed on starts the next token's text.
        part = next;
    };
    for (size_t from = 0; from < text.size(); from += every) {
        const std::u16string_view piece = text.substr(from, every);
        for (size_t at = 0; at < piece.size();) {
            // A token that runs on ends at the piece's end. Its text so far joins the part either
            // way.
            const SqlToken token = lexer.Next(piece, at, true);
            part += piece.substr(at, token.end - at);
            at = token.end;
            take(token);
        }
    }
    // Once the input is over, each token still open is closed in turn. "1e+" leaves both "1e" and
    // "+" waiting, so End can be called more than once.
    while (lexer.Open()) {
        take(lexer.End());
    }
    return tokens;
}

// A named text with the tokens it must yield, both whole and in pieces.
struct Case {
    const char* what;
    std::u16string text;
    std::vector<Lexed> tokens;
};

class SqlLexerTest : public testing::TestWithParam<Case> {};

TEST_P(SqlLexerTest, ReadsTokens) {
    const Case& c = GetParam();
    EXPECT_EQ(LexWhole(c.text), c.tokens) << c.what;
    // Small pieces cut tokens at many points, for example between a quote and the quote doubling
    // it, so each case tests the state the lexer carries between pieces.
    for (const size_t every : {1, 2, 3}) {
        EXPECT_EQ(LexInPieces(c.text, every), c.tokens) << c.what << " in pieces of " << every;
    }
}

// The rules pinned here include these: a number keeps letters glued to it ("12ab"), but after its
// dot a word starts a new token ("1.x"). A sign joins an exponent only with a digit after it, a
// second dot starts a new number, and N forms an NString only directly before a quote.
INSTANTIATE_TEST_SUITE_P(
    Cases, SqlLexerTest,
    testing::Values(
        Case{
            "blanks of every kind", u" \t\r\n\f\vx", {{K::Blank, u" \t\r\n\f\v"}, {K::Word, u"x"}}},
        Case{"a line comment ends before its line feed",
             u"a--b/*\nc",
             {{K::Word, u"a"}, {K::LineComment, u"--b/*"}, {K::Blank, u"\n"}, {K::Word, u"c"}}},
        Case{"a line comment at the end", u"-- end", {{K::LineComment, u"-- end"}}},
        Case{"nested block comments",
             u"/* a /* b */ c */d",
             {{K::BlockComment, u"/* a /* b */ c */"}, {K::Word, u"d"}}},
        Case{"stars and slashes inside a block comment",
             u"/**/ /***/ /* / * */",
             {{K::BlockComment, u"/**/"},
              {K::Blank, u" "},
              {K::BlockComment, u"/***/"},
              {K::Blank, u" "},
              {K::BlockComment, u"/* / * */"}}},
        Case{"an unclosed block comment",
             u"/* a /* b */",
             {{K::BlockComment, u"/* a /* b */", false}}},
        Case{"a string with doubled quotes",
             u"'it''s' ''",
             {{K::String, u"'it''s'"}, {K::Blank, u" "}, {K::String, u"''"}}},
        Case{"an unclosed string", u"'abc''", {{K::String, u"'abc''", false}}},
        Case{"N strings in either case",
             u"N'x' n'' Nx'y'",
             {{K::NString, u"N'x'"},
              {K::Blank, u" "},
              {K::NString, u"n''"},
              {K::Blank, u" "},
              {K::Word, u"Nx"},
              {K::String, u"'y'"}}},
        Case{"a word next to a quote",
             u"ab'c'd",
             {{K::Word, u"ab"}, {K::String, u"'c'"}, {K::Word, u"d"}}},
        Case{"bracketed names with doubled brackets",
             u"[a]]b].[c d]",
             {{K::BracketName, u"[a]]b]"}, {K::Punct, u"."}, {K::BracketName, u"[c d]"}}},
        Case{"an unclosed bracket", u"[a]]", {{K::BracketName, u"[a]]", false}}},
        Case{"quoted names",
             u"\"a\"\"b\" \"",
             {{K::QuotedName, u"\"a\"\"b\""}, {K::Blank, u" "}, {K::QuotedName, u"\"", false}}},
        Case{"words with variables, temporaries, digits and dollars",
             u"@v #t _x a1$ ##g",
             {{K::Word, u"@v"},
              {K::Blank, u" "},
              {K::Word, u"#t"},
              {K::Blank, u" "},
              {K::Word, u"_x"},
              {K::Blank, u" "},
              {K::Word, u"a1$"},
              {K::Blank, u" "},
              {K::Word, u"##g"}}},
        Case{"non-ASCII letters in names",
             u"Zoë 東京.x",
             {{K::Word, u"Zoë"},
              {K::Blank, u" "},
              {K::Word, u"東京"},
              {K::Punct, u"."},
              {K::Word, u"x"}}},
        Case{"a dollar starts no word", u"$1", {{K::Punct, u"$"}, {K::Number, u"1"}}},
        Case{"numbers",
             u"12 1.5 .5 5. 1e10 1.5E-3 2e+7 0x1F 0X",
             {{K::Number, u"12"},
              {K::Blank, u" "},
              {K::Number, u"1.5"},
              {K::Blank, u" "},
              {K::Number, u".5"},
              {K::Blank, u" "},
              {K::Number, u"5."},
              {K::Blank, u" "},
              {K::Number, u"1e10"},
              {K::Blank, u" "},
              {K::Number, u"1.5E-3"},
              {K::Blank, u" "},
              {K::Number, u"2e+7"},
              {K::Blank, u" "},
              {K::Number, u"0x1F"},
              {K::Blank, u" "},
              {K::Number, u"0X"}}},
        Case{"letters glued to a number stay with it, a word after its dot does not",
             u"12ab 1.x 1.e5",
             {{K::Number, u"12ab"},
              {K::Blank, u" "},
              {K::Number, u"1."},
              {K::Word, u"x"},
              {K::Blank, u" "},
              {K::Number, u"1.e5"}}},
        Case{"a sign without a digit after it is no exponent's",
             u"1e-x 1e--c\n1e+",
             {{K::Number, u"1e"},
              {K::Punct, u"-"},
              {K::Word, u"x"},
              {K::Blank, u" "},
              {K::Number, u"1e"},
              {K::LineComment, u"--c"},
              {K::Blank, u"\n"},
              {K::Number, u"1e"},
              {K::Punct, u"+"}}},
        Case{"a second dot ends a number", u"1.2.3", {{K::Number, u"1.2"}, {K::Number, u".3"}}},
        Case{"punctuation, one unit each",
             u"(a,-b)/c;.*",
             {{K::Punct, u"("},
              {K::Word, u"a"},
              {K::Punct, u","},
              {K::Punct, u"-"},
              {K::Word, u"b"},
              {K::Punct, u")"},
              {K::Punct, u"/"},
              {K::Word, u"c"},
              {K::Punct, u";"},
              {K::Punct, u"."},
              {K::Punct, u"*"}}},
        Case{"a lone '-', '/' or '.' at the end", u"a-", {{K::Word, u"a"}, {K::Punct, u"-"}}},
        Case{"a lone 'N' at the end", u"N", {{K::Word, u"N"}}}));

// Line comments and nested block comments are skipped along with blanks, and a comment running to
// the end gives the text's size. SkipSqlBlanks stops at the first comment, and a lone '-' is no
// comment, so nothing is skipped.
TEST(SqlLexerTest, SkipsBlanksAndComments) {
    const std::u16string text = u"  -- a\n/* b /* c */ */\t x -- y";
    EXPECT_EQ(SkipSqlBlanksAndComments(text, 0), text.find(u'x'));
    EXPECT_EQ(SkipSqlBlanksAndComments(text, text.find(u'x') + 1), text.size());
    EXPECT_EQ(SkipSqlBlanks(text, 0), 2u);
    EXPECT_EQ(SkipSqlBlanksAndComments(u"- -", 0), 0u);
}

TEST(SqlLexerTest, KeywordsMatchInAnyCase) {
    // The match ignores ASCII case only and needs equal lengths. A dotless i does not fold to I.
    EXPECT_TRUE(IsSqlKeyword(u"InSeRt", u"INSERT"));
    EXPECT_FALSE(IsSqlKeyword(u"INSERTS", u"INSERT"));
    EXPECT_FALSE(IsSqlKeyword(u"ınsert", u"INSERT")); // a dotless i is no ASCII letter
}

} // namespace
