/*
 * Splits T-SQL text that may arrive in pieces into tokens. Next starts a token and Continue
 * carries it on, keeping the unfinished token's kind, step and recent units in members. When a
 * piece ends inside a token and more is true, Cut returns the token marked as cut and keeps the
 * step, so the next call to Next resumes it in the following piece. Ended clears the step once the
 * token is whole. The skip helpers pass over comments through LexSqlToken.
 */
#include "odbcrun/core/sql/SqlLexer.h"

namespace odbcrun {

SqlToken SqlLexer::Next(std::u16string_view text, size_t at, bool more) {
    // A pending step means the last token was cut; it goes on from at in this text.
    if (m_step != Step::None) {
        return Continue(text, at, more);
    }
    if (at >= text.size()) {
        // At or past the end, the result is an empty Blank token at at.
        return {SqlTokenKind::Blank, at, 0, true, false};
    }
    const char16_t c = text[at];
    m_lead = c;
    if (IsSqlWordStart(c)) {
        m_step = Step::Word;
        m_kind = SqlTokenKind::Word;
        // 'N' may open an N'...' string.
        m_last = c == u'N' || c == u'n' ? u'N' : 0;
    } else if (IsSqlBlank(c)) {
        m_step = Step::Blank;
        m_kind = SqlTokenKind::Blank;
    } else if (IsSqlDigit(c)) {
        m_step = Step::Number;
        m_kind = SqlTokenKind::Number;
        m_bDot = false;
        m_last = c;
    } else if (c == u'\'' || c == u'[' || c == u'"') {
        m_step = Step::Quoted;
        m_kind = c == u'\''  ? SqlTokenKind::String
                 : c == u'[' ? SqlTokenKind::BracketName
                             : SqlTokenKind::QuotedName;
        m_close = c == u'[' ? u']' : c;
        m_last = 0;
    } else if (c == u'-' || c == u'/' || c == u'.') {
        m_step = c == u'-' ? Step::Minus : c == u'/' ? Step::Slash : Step::Dot;
        m_kind = SqlTokenKind::Punct;
    } else {
        // Any other unit is a Punct token one unit long, and no step is kept.
        return {SqlTokenKind::Punct, at + 1, c, true, false};
    }
    return Continue(text, at + 1, more);
}

SqlToken SqlLexer::Ended(size_t end, bool closed) {
    m_step = Step::None;
    return {m_kind, end, m_lead, closed, false};
}

SqlToken SqlLexer::Cut(size_t end) const {
    return {m_kind, end, m_lead, true, true};
}

SqlToken SqlLexer::Continue(std::u16string_view text, size_t i, bool more) {
    const size_t n = text.size();
    switch (m_step) {
    case Step::None:
    case Step::Done:
        return Ended(i);
    case Step::Blank:
        while (i < n && IsSqlBlank(text[i])) {
            ++i;
        }
        break;
    case Step::Word:
        // m_last stays 'N' when a piece ends right after the N, so a quote at the start of the
        // next piece still makes an NString.
        if (m_last == u'N' && i < n) {
            if (text[i] == u'\'') {
                m_step = Step::Quoted;
                m_kind = SqlTokenKind::NString;
                m_close = u'\'';
                m_last = 0;
                return Continue(text, i + 1, more);
            }
            m_last = 0;
        }
        while (i < n && IsSqlWordChar(text[i])) {
            ++i;
        }
        break;
    case Step::Minus:
    case Step::Slash:
    case Step::Dot: {
        // A lone -, / or . at the end of a piece waits in its step when more may follow, because
        // the next unit may turn it into a comment or a number.
        if (i == n) {
            break;
        }
        const char16_t c = text[i];
        if (m_step == Step::Minus && c == u'-') {
            m_step = Step::LineComment;
            m_kind = SqlTokenKind::LineComment;
        } else if (m_step == Step::Slash && c == u'*') {
            m_step = Step::BlockComment;
            m_kind = SqlTokenKind::BlockComment;
            m_nDepth = 1;
            m_last = 0;
        } else if (m_step == Step::Dot && IsSqlDigit(c)) {
            m_step = Step::Number;
            m_kind = SqlTokenKind::Number;
            m_bDot = true;
            m_last = c;
        } else {
            return Ended(i);
        }
        return Continue(text, i + 1, more);
    }
    case Step::LineComment:
        while (i < n && text[i] != u'\n') {
            ++i;
        }
        break;
    case Step::BlockComment:
        while (i < n) {
            const char16_t c = text[i++];
            if (m_last == u'*' && c == u'/') {
                m_last = 0;
                if (--m_nDepth == 0) {
                    return Ended(i);
                }
            } else if (m_last == u'/' && c == u'*') {
                m_last = 0;
                ++m_nDepth;
            } else {
                m_last = c;
            }
        }
        // An unclosed comment is cut when more may follow; otherwise it is returned as not closed.
        return more ? Cut(n) : Ended(n, false);
    case Step::Quoted:
        for (;;) {
            if (m_last == m_close) {
                // After a closing unit: a second one stands for one inside.
                if (i == n) {
                    // A closer at the end of a piece is cut, because the next piece may begin with
                    // its double.
                    return more ? Cut(n) : Ended(n);
                }
                if (text[i] != m_close) {
                    return Ended(i);
                }
                m_last = 0;
                ++i;
            }
            // Example: 'it''s' finds the quote after "it", sees a second quote right after it,
            // skips that one and searches on to the final quote.
            const size_t close = text.find(m_close, i);
            if (close == std::u16string_view::npos) {
                return more ? Cut(n) : Ended(n, false);
            }
            m_last = m_close;
            i = close + 1;
        }
    case Step::Sign:
        if (i < n && IsSqlDigit(text[i])) {
            m_step = Step::Number;
            return Continue(text, i, more);
        }
        if (i == n && more) {
            return Cut(n);
        }
        {
            // The number ended before the sign, which begins the next token.
            const SqlToken number{SqlTokenKind::Number, i, m_lead, true, false};
            m_kind = SqlTokenKind::Punct;
            m_lead = m_last;
            // A '-' may still start a "--" comment with the next unit; a '+' is complete and the
            // next call returns it through Done.
            m_step = m_last == u'-' ? Step::Minus : Step::Done;
            return number;
        }
    case Step::Number:
        // Letters and $ stick to a number, so 0x1F is one Number token, while 1.x stops after the
        // dot and 1.e5 runs on.
        for (; i < n; ++i) {
            const char16_t c = text[i];
            if (c == u'.') {
                if (m_bDot) {
                    break;
                }
                m_bDot = true;
            } else if (c == u'+' || c == u'-') {
                // An exponent's sign (1e-3), when a digit follows.
                if (m_last != u'e' && m_last != u'E') {
                    break;
                }
                // A sign at the end of a piece waits in Sign until the next piece shows whether a
                // digit follows.
                if (i + 1 == n && more) {
                    m_step = Step::Sign;
                    m_last = c;
                    return Cut(n);
                }
                // In 1e-3 the sign belongs to the number; 1e-x and 1+2 end the number before it.
                if (i + 1 == n || !IsSqlDigit(text[i + 1])) {
                    break;
                }
            } else if (!IsSqlDigit(c) &&
                       (!IsSqlWordChar(c) || (m_last == u'.' && c != u'e' && c != u'E'))) {
                // A word after the dot stands alone (1.x), but for an exponent (1.e5).
                break;
            }
            m_last = c;
        }
        break;
    }
    // A token that reaches the end of the piece with more to come is cut and keeps its step;
    // otherwise it ends at i.
    return i < n || !more ? Ended(i) : Cut(n);
}

size_t SkipSqlBlanks(std::u16string_view text, size_t at) {
    while (at < text.size() && IsSqlBlank(text[at])) {
        ++at;
    }
    return at;
}

size_t SkipSqlBlanksAndComments(std::u16string_view text, size_t at) {
    for (;;) {
        at = SkipSqlBlanks(text, at);
        // A lone '-' or '/' as the last unit is no comment, and this check also keeps at + 1 in
        // range.
        if (at + 1 >= text.size() || !((text[at] == u'-' && text[at + 1] == u'-') ||
                                       (text[at] == u'/' && text[at + 1] == u'*'))) {
            return at;
        }
        // Skipping resumes at the comment's token end, so runs of comments and blanks may
        // alternate.
        at = LexSqlToken(text, at).end;
    }
}

} // namespace odbcrun
