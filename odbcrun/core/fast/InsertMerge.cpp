#include "odbcrun/core/fast/InsertMerge.h"

#include "odbcrun/core/sql/SqlLexer.h"

#include <algorithm>
#include <array>
#include <vector>

namespace odbcrun {

namespace {

using View = std::u16string_view;
constexpr size_t kNone = View::npos;

// The kinds of literal a column can hold over a run. NULL fits any of the others.
enum class Kind : unsigned char { Null, Integer, Decimal, Float, String, NString, Binary };

// The end of the word at `at`; `at` itself when none starts there.
size_t WordEnd(View text, size_t at) {
    if (at >= text.size() || !IsSqlWordStart(text[at])) {
        return at;
    }
    return LexSqlToken(text, at).end;
}

// The end of one identifier part: a word, [bracketed] or "quoted"; kNone when none starts.
size_t IdentifierEnd(View text, size_t at) {
    if (at >= text.size()) {
        return kNone;
    }
    const SqlToken token = LexSqlToken(text, at);
    const bool quoted =
        token.kind == SqlTokenKind::BracketName || token.kind == SqlTokenKind::QuotedName;
    return token.kind == SqlTokenKind::Word || (quoted && token.closed) ? token.end : kNone;
}

// The kind of a number's text: digits with at most one '.' and an exponent with digits (1.5e-3),
// or 0x and hexadecimal digits; false for anything else glued together (12ab, 1e, 0x1G).
bool NumberKind(View number, Kind& kind) {
    if (number.size() >= 2 && number[0] == u'0' && (number[1] == u'x' || number[1] == u'X')) {
        kind = Kind::Binary;
        return std::all_of(number.begin() + 2, number.end(), IsSqlHexDigit);
    }
    size_t i = 0;
    const auto digits = [&] {
        const size_t from = i;
        while (i < number.size() && IsSqlDigit(number[i])) {
            ++i;
        }
        return i - from;
    };
    size_t count = digits();
    kind = Kind::Integer;
    if (i < number.size() && number[i] == u'.') {
        kind = Kind::Decimal;
        ++i;
        count += digits();
    }
    if (count == 0) {
        return false;
    }
    if (i < number.size() && (number[i] == u'e' || number[i] == u'E')) {
        kind = Kind::Float;
        ++i;
        if (i < number.size() && (number[i] == u'-' || number[i] == u'+')) {
            ++i;
        }
        if (digits() == 0) {
            return false;
        }
    }
    return i == number.size();
}

// The end of a plain literal at `at` and its kind; kNone when none ends at a delimiter there.
size_t LiteralEnd(View text, size_t at, Kind& kind) {
    const size_t size = text.size();
    if (at >= size) {
        return kNone;
    }
    // A sign belongs to the number right after it.
    const bool sign = text[at] == u'-' || text[at] == u'+';
    const size_t start = sign ? at + 1 : at;
    if (start >= size) {
        return kNone;
    }
    const SqlToken token = LexSqlToken(text, start);
    const View spelled = text.substr(start, token.end - start);
    bool literal = false;
    switch (token.kind) {
    case SqlTokenKind::String:
        kind = Kind::String;
        literal = !sign && token.closed;
        break;
    case SqlTokenKind::NString:
        kind = Kind::NString;
        literal = !sign && token.closed;
        break;
    case SqlTokenKind::Word:
        kind = Kind::Null;
        literal = !sign && IsSqlKeyword(spelled, u"NULL");
        break;
    case SqlTokenKind::Number:
        literal = NumberKind(spelled, kind) && !(sign && kind == Kind::Binary);
        break;
    default:
        break;
    }
    // A literal stands alone: a word character or quote straight after it makes it part of
    // something else ('a'b, N'a'b).
    const size_t end = token.end;
    if (!literal || (end < size && (IsSqlWordChar(text[end]) || text[end] == u'\''))) {
        return kNone;
    }
    return end;
}

// One single-row INSERT: where its parts are, and the kinds of its values.
struct Row {
    View m_table;
    std::vector<View> m_columns;
    bool m_bColumnList = false;
    std::vector<Kind> m_kinds;
    size_t m_nValues = 0; // the '(' of its values
    size_t m_nEnd = 0;    // just after the ')' of its values
};

// The words that may follow a complete INSERT as the next statement's first.
bool StartsStatement(View word) {
    static constexpr std::array<View, 24> kWords = {
        u"INSERT", u"SET",   u"UPDATE", u"DELETE",    u"SELECT",     u"CREATE",
        u"ALTER",  u"DROP",  u"EXEC",   u"EXECUTE",   u"PRINT",      u"IF",
        u"BEGIN",  u"END",   u"COMMIT", u"ROLLBACK",  u"DECLARE",    u"TRUNCATE",
        u"WHILE",  u"GRANT", u"USE",    u"RAISERROR", u"CHECKPOINT", u"DBCC"};
    return std::any_of(kWords.begin(), kWords.end(), [&](View w) { return IsSqlKeyword(word, w); });
}

// Whether a statement ends at `at`: blanks and comments, then ';', the end of the text or a
// statement's first word.
bool StatementEndsAt(View text, size_t at) {
    at = SkipSqlBlanksAndComments(text, at);
    if (at == text.size() || text[at] == u';') {
        return true;
    }
    return StartsStatement(text.substr(at, WordEnd(text, at) - at));
}

// Reads the single-row INSERT whose INSERT starts at `at` into row; false when the text there
// is not one (only blanks may separate its parts).
bool ReadRow(View text, size_t at, Row& row) {
    size_t i = WordEnd(text, at);
    if (!IsSqlKeyword(text.substr(at, i - at), u"INSERT")) {
        return false;
    }
    i = SkipSqlBlanks(text, i);
    size_t word = WordEnd(text, i);
    if (IsSqlKeyword(text.substr(i, word - i), u"INTO")) {
        i = SkipSqlBlanks(text, word);
    }
    // The table: up to four parts joined by dots.
    const size_t table = i;
    for (int part = 0;; ++part) {
        const size_t end = IdentifierEnd(text, i);
        if (end == kNone || part == 4) {
            return false;
        }
        i = end;
        if (i >= text.size() || text[i] != u'.') {
            break;
        }
        ++i;
    }
    row.m_table = text.substr(table, i - table);
    i = SkipSqlBlanks(text, i);
    row.m_columns.clear();
    row.m_bColumnList = i < text.size() && text[i] == u'(';
    if (row.m_bColumnList) {
        do {
            i = SkipSqlBlanks(text, i + 1);
            const size_t end = IdentifierEnd(text, i);
            if (end == kNone) {
                return false;
            }
            row.m_columns.push_back(text.substr(i, end - i));
            i = SkipSqlBlanks(text, end);
        } while (i < text.size() && text[i] == u',');
        if (i >= text.size() || text[i] != u')') {
            return false;
        }
        i = SkipSqlBlanks(text, i + 1);
    }
    word = WordEnd(text, i);
    if (!IsSqlKeyword(text.substr(i, word - i), u"VALUES")) {
        return false;
    }
    i = SkipSqlBlanks(text, word);
    if (i >= text.size() || text[i] != u'(') {
        return false;
    }
    row.m_nValues = i;
    row.m_kinds.clear();
    do {
        i = SkipSqlBlanks(text, i + 1);
        Kind kind = Kind::Null;
        const size_t end = LiteralEnd(text, i, kind);
        if (end == kNone) {
            return false;
        }
        row.m_kinds.push_back(kind);
        i = SkipSqlBlanks(text, end);
    } while (i < text.size() && text[i] == u',');
    if (i >= text.size() || text[i] != u')' ||
        (row.m_bColumnList && row.m_columns.size() != row.m_kinds.size())) {
        return false;
    }
    row.m_nEnd = i + 1;
    return StatementEndsAt(text, row.m_nEnd);
}

// The run being built: its first row, the kind each column holds so far, and its size.
class Run {
public:
    bool Active() const { return m_nRows > 0; }
    void Stop() { m_nRows = 0; }
    // Takes row over; the caller reads its next row into what it gets back.
    void Start(Row& row) {
        std::swap(m_first, row);
        m_nRows = 1;
    }
    size_t Rows() const { return m_nRows; }
    const Row& First() const { return m_first; }

    // Adds row when it fits: the same table and column list, and in each column a literal
    // of the kind the column holds (NULL fits any, and a column of NULLs takes any).
    bool Add(const Row& row) {
        if (row.m_table != m_first.m_table || row.m_bColumnList != m_first.m_bColumnList ||
            row.m_columns != m_first.m_columns || row.m_kinds.size() != m_first.m_kinds.size()) {
            return false;
        }
        for (size_t c = 0; c < row.m_kinds.size(); ++c) {
            const Kind held = m_first.m_kinds[c];
            if (held != Kind::Null && row.m_kinds[c] != Kind::Null && row.m_kinds[c] != held) {
                return false;
            }
        }
        for (size_t c = 0; c < row.m_kinds.size(); ++c) {
            if (m_first.m_kinds[c] == Kind::Null) {
                m_first.m_kinds[c] = row.m_kinds[c];
            }
        }
        ++m_nRows;
        return true;
    }

private:
    Row m_first;
    size_t m_nRows = 0;
};

} // namespace

bool MergeInserts(std::u16string_view batch, std::u16string& merged, size_t maxRows) {
    const View text = batch;
    // Written only once a run merges, so that a batch with nothing to merge leaves it alone; its
    // buffer serves batch after batch.
    std::u16string& out = merged;
    size_t copied = 0; // text before this is in out
    bool merging = false;
    Run run;
    Row row;
    size_t at = 0;
    bool statementStart = true; // a statement starts for certain at the next token
    while (at < text.size()) {
        // Between tokens: blanks, ';' and comments. Only blanks and ';' may separate the rows of
        // a run.
        bool comment = false;
        SqlToken token;
        for (;;) {
            at = SkipSqlBlanks(text, at);
            if (at >= text.size()) {
                break;
            }
            if (text[at] == u';') {
                statementStart = true;
                ++at;
                continue;
            }
            token = LexSqlToken(text, at);
            if (token.kind != SqlTokenKind::LineComment &&
                token.kind != SqlTokenKind::BlockComment) {
                break;
            }
            comment = true;
            at = token.end;
        }
        if (at >= text.size()) {
            break;
        }
        // A word after a dot names a column or table, and one glued to what goes before it
        // ($x) is part of it: neither starts a statement.
        const bool glued = at > 0 && (text[at - 1] == u'.' || IsSqlWordChar(text[at - 1]));
        if (!glued && IsSqlWordStart(text[at]) && ReadRow(text, at, row)) {
            const size_t end = row.m_nEnd;
            if (run.Active() && !comment && run.Rows() < maxRows && run.Add(row)) {
                if (!merging) {
                    merging = true;
                    out.clear();
                    out.reserve(text.size());
                }
                if (copied < run.First().m_nEnd) {
                    // The run's first row, and what went before it, as written.
                    out += text.substr(copied, run.First().m_nEnd - copied);
                }
                out += u',';
                out += text.substr(row.m_nValues, end - row.m_nValues);
                copied = end;
            } else if (statementStart) {
                run.Start(row);
            } else {
                run.Stop();
            }
            at = end;
            statementStart = true;
            continue;
        }
        run.Stop();
        statementStart = false;
        at = token.end;
    }
    if (!merging) {
        return false;
    }
    out += text.substr(copied);
    return true;
}

} // namespace odbcrun
