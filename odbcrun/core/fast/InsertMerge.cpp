#include "odbcrun/core/fast/InsertMerge.h"

#include "odbcrun/core/sql/SqlText.h"

#include <algorithm>
#include <array>
#include <vector>

namespace odbcrun {

namespace {

using View = std::u16string_view;
constexpr size_t kNone = View::npos;

// The kinds of literal a column can hold over a run. NULL fits any of the others.
enum class Kind : unsigned char { Null, Integer, Decimal, Float, String, NString, Binary };

bool IsDigit(char16_t c) {
    return c >= u'0' && c <= u'9';
}

bool IsHexDigit(char16_t c) {
    return IsDigit(c) || (c >= u'a' && c <= u'f') || (c >= u'A' && c <= u'F');
}

bool IsWordStart(char16_t c) {
    return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || c == u'_' || c == u'@' ||
           c == u'#' || c >= 0x80;
}

bool IsWordChar(char16_t c) {
    return IsWordStart(c) || IsDigit(c) || c == u'$';
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

bool SameWord(View word, View upper) {
    return word.size() == upper.size() &&
           std::equal(word.begin(), word.end(), upper.begin(),
                      [](char16_t a, char16_t b) { return Upper(a) == b; });
}

size_t WordEnd(View text, size_t at) {
    while (at < text.size() && IsWordChar(text[at])) {
        ++at;
    }
    return at;
}

size_t SkipBlanks(View text, size_t at) {
    while (at < text.size() && IsSqlBlank(text[at])) {
        ++at;
    }
    return at;
}

// The end of the text quoted by open at `at` and closed by close, which it doubles inside;
// kNone when it is not closed.
size_t QuotedEnd(View text, size_t at, char16_t close) {
    for (size_t i = at + 1; i < text.size(); ++i) {
        if (text[i] == close) {
            if (i + 1 < text.size() && text[i + 1] == close) {
                ++i;
            } else {
                return i + 1;
            }
        }
    }
    return kNone;
}

// The end of one identifier part: a word, [bracketed] or "quoted"; kNone when none starts.
size_t IdentifierEnd(View text, size_t at) {
    if (at >= text.size()) {
        return kNone;
    }
    if (text[at] == u'[') {
        return QuotedEnd(text, at, u']');
    }
    if (text[at] == u'"') {
        return QuotedEnd(text, at, u'"');
    }
    return IsWordStart(text[at]) ? WordEnd(text, at) : kNone;
}

// The end of a plain literal at `at` and its kind; kNone when none ends at a delimiter there.
size_t LiteralEnd(View text, size_t at, Kind& kind) {
    const size_t size = text.size();
    if (at >= size) {
        return kNone;
    }
    size_t end = kNone;
    if (text[at] == u'\'') {
        kind = Kind::String;
        end = QuotedEnd(text, at, u'\'');
    } else if ((text[at] == u'N' || text[at] == u'n') && at + 1 < size && text[at + 1] == u'\'') {
        kind = Kind::NString;
        end = QuotedEnd(text, at + 1, u'\'');
    } else if (text[at] == u'0' && at + 1 < size &&
               (text[at + 1] == u'x' || text[at + 1] == u'X')) {
        kind = Kind::Binary;
        end = at + 2;
        while (end < size && IsHexDigit(text[end])) {
            ++end;
        }
    } else if (IsWordStart(text[at])) {
        kind = Kind::Null;
        end = WordEnd(text, at);
        if (!SameWord(text.substr(at, end - at), u"NULL")) {
            return kNone;
        }
    } else {
        size_t i = at;
        if (text[i] == u'-' || text[i] == u'+') {
            ++i;
        }
        const size_t digits = i;
        while (i < size && IsDigit(text[i])) {
            ++i;
        }
        kind = Kind::Integer;
        if (i < size && text[i] == u'.') {
            kind = Kind::Decimal;
            ++i;
            while (i < size && IsDigit(text[i])) {
                ++i;
            }
        }
        if (i == digits || (i == digits + 1 && kind == Kind::Decimal)) {
            return kNone; // no digit at all
        }
        if (i < size && (text[i] == u'e' || text[i] == u'E')) {
            kind = Kind::Float;
            ++i;
            if (i < size && (text[i] == u'-' || text[i] == u'+')) {
                ++i;
            }
            const size_t exponent = i;
            while (i < size && IsDigit(text[i])) {
                ++i;
            }
            if (i == exponent) {
                return kNone;
            }
        }
        end = i;
    }
    // A literal stands alone: a word character or quote straight after it makes it part of
    // something else (0x12AG, 'a'b, 12abc).
    if (end == kNone || (end < size && (IsWordChar(text[end]) || text[end] == u'\''))) {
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
    return std::any_of(kWords.begin(), kWords.end(), [&](View w) { return SameWord(word, w); });
}

// Whether a statement ends at `at`: blanks and comments, then ';', the end of the text or a
// statement's first word.
bool StatementEndsAt(View text, size_t at) {
    for (;;) {
        at = SkipBlanks(text, at);
        const size_t comment = SqlCommentEnd(text, at);
        if (comment == at) {
            break;
        }
        at = comment;
    }
    if (at == text.size() || text[at] == u';') {
        return true;
    }
    return IsWordStart(text[at]) && StartsStatement(text.substr(at, WordEnd(text, at) - at));
}

// Reads the single-row INSERT whose INSERT starts at `at` into row; false when the text there
// is not one (only blanks may separate its parts).
bool ReadRow(View text, size_t at, Row& row) {
    size_t i = WordEnd(text, at);
    if (!SameWord(text.substr(at, i - at), u"INSERT")) {
        return false;
    }
    i = SkipBlanks(text, i);
    size_t word = WordEnd(text, i);
    if (SameWord(text.substr(i, word - i), u"INTO")) {
        i = SkipBlanks(text, word);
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
    i = SkipBlanks(text, i);
    row.m_columns.clear();
    row.m_bColumnList = i < text.size() && text[i] == u'(';
    if (row.m_bColumnList) {
        do {
            i = SkipBlanks(text, i + 1);
            const size_t end = IdentifierEnd(text, i);
            if (end == kNone) {
                return false;
            }
            row.m_columns.push_back(text.substr(i, end - i));
            i = SkipBlanks(text, end);
        } while (i < text.size() && text[i] == u',');
        if (i >= text.size() || text[i] != u')') {
            return false;
        }
        i = SkipBlanks(text, i + 1);
    }
    word = WordEnd(text, i);
    if (!SameWord(text.substr(i, word - i), u"VALUES")) {
        return false;
    }
    i = SkipBlanks(text, word);
    if (i >= text.size() || text[i] != u'(') {
        return false;
    }
    row.m_nValues = i;
    row.m_kinds.clear();
    do {
        i = SkipBlanks(text, i + 1);
        Kind kind = Kind::Null;
        const size_t end = LiteralEnd(text, i, kind);
        if (end == kNone) {
            return false;
        }
        row.m_kinds.push_back(kind);
        i = SkipBlanks(text, end);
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

// The end of the token at `at` that is not part of a single-row INSERT: a word, a number, a
// quoted string or identifier (to the end of the text when it is not closed), or one character.
size_t TokenEnd(View text, size_t at) {
    const char16_t c = text[at];
    if (c == u'\'' || c == u'"' || c == u'[') {
        const size_t end = QuotedEnd(text, at, c == u'[' ? u']' : c);
        return end == kNone ? text.size() : end;
    }
    if (IsWordChar(c)) {
        return WordEnd(text, at);
    }
    return at + 1;
}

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
        for (;;) {
            at = SkipBlanks(text, at);
            if (at < text.size() && text[at] == u';') {
                statementStart = true;
                ++at;
                continue;
            }
            const size_t end = SqlCommentEnd(text, at);
            if (end == at) {
                break;
            }
            comment = true;
            at = end;
        }
        if (at >= text.size()) {
            break;
        }
        // A word after a dot names a column or table, not a statement.
        const bool afterDot = at > 0 && text[at - 1] == u'.';
        if (!afterDot && IsWordStart(text[at]) && ReadRow(text, at, row)) {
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
        at = TokenEnd(text, at);
    }
    if (!merging) {
        return false;
    }
    out += text.substr(copied);
    return true;
}

} // namespace odbcrun
