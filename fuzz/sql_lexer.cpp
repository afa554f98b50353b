// The T-SQL lexer: its tokens cover any text exactly, in order, each at least one unit long;
// each token lexed alone is the same token; and the text cut into pieces anywhere gives the
// same tokens as the whole text.
#include "FuzzCheck.h"

#include "odbcrun/core/sql/SqlLexer.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <string>
#include <vector>

using namespace odbcrun;

namespace {

struct Lexed {
    SqlTokenKind kind;
    size_t end;
    bool closed;
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    const size_t cutEvery = 1 + input.ConsumeIntegralInRange<size_t>(0, 16);
    const std::string bytes = input.ConsumeRemainingBytesAsString();
    // Bytes as code units, and a high one for each 0xFF, so that letters past ASCII occur.
    std::u16string text;
    for (const char c : bytes) {
        text += c == '\xFF' ? u'é' : static_cast<char16_t>(static_cast<unsigned char>(c));
    }
    const std::u16string_view whole(text);

    std::vector<Lexed> tokens;
    for (size_t at = 0; at < whole.size();) {
        const SqlToken token = LexSqlToken(whole, at);
        FUZZ_CHECK(token.end > at && token.end <= whole.size(), "token at %zu ends at %zu", at,
                   token.end);
        FUZZ_CHECK(!token.open, "a token of the whole text is open at %zu", at);
        FUZZ_CHECK(token.lead == whole[at], "token at %zu leads with %d", at, token.lead);
        FUZZ_CHECK(token.closed || token.end == whole.size(), "an unclosed token ends at %zu",
                   token.end);
        const std::u16string_view alone = whole.substr(at, token.end - at);
        const SqlToken again = LexSqlToken(alone, 0);
        FUZZ_CHECK(
            again.kind == token.kind && again.end == alone.size() && again.closed == token.closed,
            "token at %zu lexed alone: kind %d to %zu, in the text: kind %d to %zu", at,
            static_cast<int>(again.kind), again.end, static_cast<int>(token.kind), token.end - at);
        tokens.push_back({token.kind, token.end, token.closed});
        at = token.end;
    }

    // In pieces: each token's end where the whole text has it (a number cut on its exponent's
    // sign ends at the next piece's start, the sign being the next token's).
    SqlLexer lexer;
    std::vector<Lexed> pieces;
    const auto take = [&](const SqlToken& token, size_t end) {
        if (!token.open) {
            const bool signCut = token.kind == SqlTokenKind::Number && lexer.Open();
            pieces.push_back({token.kind, signCut ? end - 1 : end, token.closed});
        }
    };
    for (size_t from = 0; from < whole.size(); from += cutEvery) {
        const std::u16string_view piece = whole.substr(from, cutEvery);
        for (size_t at = 0; at < piece.size();) {
            const SqlToken token = lexer.Next(piece, at, true);
            FUZZ_CHECK(token.end >= at && token.end <= piece.size(), "piece token ends at %zu",
                       token.end);
            at = token.end;
            take(token, from + at);
        }
    }
    while (lexer.Open()) {
        take(lexer.End(), whole.size());
    }
    FUZZ_CHECK(pieces.size() == tokens.size(), "cut every %zu: %zu tokens, whole: %zu", cutEvery,
               pieces.size(), tokens.size());
    for (size_t i = 0; i < tokens.size(); ++i) {
        FUZZ_CHECK(pieces[i].kind == tokens[i].kind && pieces[i].end == tokens[i].end &&
                       pieces[i].closed == tokens[i].closed,
                   "cut every %zu, token %zu: kind %d to %zu, whole: kind %d to %zu", cutEvery, i,
                   static_cast<int>(pieces[i].kind), pieces[i].end,
                   static_cast<int>(tokens[i].kind), tokens[i].end);
    }
    return 0;
}
