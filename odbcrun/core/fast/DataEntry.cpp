#include "odbcrun/core/fast/DataEntry.h"

#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/script/ScriptReader.h"

namespace odbcrun {

namespace {

bool IsWordChar(char16_t c) {
    return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z') || (c >= u'0' && c <= u'9') ||
           c == u'_' || c == u'@' || c == u'#' || c == u'$' || c >= 0x80;
}

bool IsSpace(char16_t c) {
    return c == u' ' || c == u'\t' || c == u'\r' || c == u'\n' || c == u'\f' || c == u'\v';
}

char16_t Upper(char16_t c) {
    return c >= u'a' && c <= u'z' ? static_cast<char16_t>(c - u'a' + u'A') : c;
}

// The line, its trailing spaces and carriage returns left off, equals text (ASCII letters
// compared without regard to case).
bool LineIs(const char16_t* line, size_t length, std::string_view text) {
    while (length > 0 && (line[length - 1] == u' ' || line[length - 1] == u'\r')) {
        --length;
    }
    if (length != text.size()) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (Upper(line[i]) != Upper(static_cast<char16_t>(text[i]))) {
            return false;
        }
    }
    return true;
}

constexpr size_t kMaxWord = 32;

} // namespace

void DataEntryScan::Feed(std::u16string_view text) {
    for (const char16_t c : text) {
        if (m_state == State::Refused) {
            return;
        }
        Line(c);
    }
}

void DataEntryScan::Line(char16_t c) {
    if (c != u'\n') {
        if (m_bStreaming) {
            Char(c);
        } else if (m_nHeld < std::size(m_held)) {
            m_held[m_nHeld++] = c;
        } else {
            // Too long for a "go" line or a marker: the rest of it is plain text.
            FlushHeld();
            m_bStreaming = true;
            Char(c);
        }
        return;
    }
    if (!m_bStreaming && LineIs(m_held, m_nHeld, "go")) {
        m_nHeld = 0;
        Separator();
        return;
    }
    if (!m_bStreaming && (LineIs(m_held, m_nHeld, "begin transaction --script start") ||
                          LineIs(m_held, m_nHeld, "commit transaction --script stop"))) {
        // The splitter sends an empty line in its place.
        m_nHeld = 0;
    }
    FlushHeld();
    m_bStreaming = false;
    Char(u'\n');
}

void DataEntryScan::FlushHeld() {
    for (size_t i = 0; i < m_nHeld; ++i) {
        Char(m_held[i]);
    }
    m_nHeld = 0;
}

void DataEntryScan::Char(char16_t c) {
    const char16_t pending = m_pending;
    m_pending = 0;
    switch (m_lex) {
    case Lex::LineComment:
        if (c == u'\n') {
            m_lex = Lex::Normal;
        }
        return;
    case Lex::BlockComment:
        if (pending == u'*' && c == u'/') {
            if (--m_nCommentDepth == 0) {
                m_lex = Lex::Normal;
            }
        } else if (pending == u'/' && c == u'*') {
            ++m_nCommentDepth;
        } else if (c == u'*' || c == u'/') {
            m_pending = c;
        }
        return;
    case Lex::String:
    case Lex::Bracket:
    case Lex::Quoted: {
        const char16_t close = m_lex == Lex::String ? u'\'' : m_lex == Lex::Bracket ? u']' : u'"';
        if (pending != close) {
            // Inside, or the first of a closing or doubled pair.
            if (c == close) {
                m_pending = c;
            }
            return;
        }
        if (c == close) {
            return; // a doubled quote stands for one
        }
        const Token token = m_lex == Lex::String ? Token::Literal : Token::Name;
        m_lex = Lex::Normal;
        Take(token);
        break; // c follows the closed part
    }
    case Lex::Word:
        if (IsWordChar(c)) {
            if (m_strWord.size() < kMaxWord) {
                m_strWord += static_cast<char>(c < 0x80 ? Upper(c) : u'?');
            } else {
                m_bLongWord = true;
            }
            return;
        }
        EndWord();
        break;
    case Lex::Normal:
        break;
    }
    if (m_state == State::Refused) {
        return;
    }
    if (pending == u'-' || pending == u'/') {
        if ((pending == u'-' && c == u'-') || (pending == u'/' && c == u'*')) {
            m_lex = c == u'-' ? Lex::LineComment : Lex::BlockComment;
            m_nCommentDepth = 1;
            return;
        }
        Take(Token::Punct, pending);
    }
    if (IsWordChar(c)) {
        m_lex = Lex::Word;
        m_strWord.assign(1, static_cast<char>(c < 0x80 ? Upper(c) : u'?'));
        m_bLongWord = false;
    } else if (c == u'\'') {
        m_lex = Lex::String;
    } else if (c == u'[') {
        m_lex = Lex::Bracket;
    } else if (c == u'"') {
        m_lex = Lex::Quoted;
    } else if (c == u'-' || c == u'/') {
        m_pending = c;
    } else if (!IsSpace(c)) {
        Take(Token::Punct, c);
    }
}

void DataEntryScan::EndWord() {
    m_lex = Lex::Normal;
    const bool number = !m_strWord.empty() && m_strWord[0] >= '0' && m_strWord[0] <= '9';
    Take(number ? Token::Literal : Token::Word);
}

void DataEntryScan::Take(Token token, char16_t punct) {
    const bool word = token == Token::Word && !m_bLongWord;
    const auto is = [&](std::string_view keyword) { return word && m_strWord == keyword; };
    const bool name = (token == Token::Word && !is("VALUES")) || token == Token::Name;
    const bool onOff = is("ON") || is("OFF");
    State next = State::Refused;
    switch (m_state) {
    case State::Start:
        next = is("INSERT")    ? State::Insert
               : is("SET")     ? State::Set
               : punct == u';' ? State::Start
                               : State::Refused;
        break;
    case State::Insert:
        next = is("INTO") ? State::Into : name ? State::Name : State::Refused;
        break;
    case State::Into:
    case State::NameDot:
        next = name ? State::Name : punct == u'.' ? State::NameDot : State::Refused;
        break;
    case State::Name:
        next = punct == u'.'   ? State::NameDot
               : punct == u'(' ? State::Columns
               : is("VALUES")  ? State::Values
                               : State::Refused;
        break;
    case State::Columns:
        next = name || punct == u',' ? State::Columns
               : punct == u')'       ? State::AfterColumns
                                     : State::Refused;
        break;
    case State::AfterColumns:
        next = is("VALUES") ? State::Values : State::Refused;
        break;
    case State::Values:
        next = punct == u'(' ? State::Row : State::Refused;
        m_nDepth = 1;
        break;
    case State::Row:
        // A query inside a row reads other tables, whose rows may not be in yet.
        next = punct == u';' || is("SELECT") ? State::Refused : State::Row;
        if (punct == u'(') {
            ++m_nDepth;
        } else if (punct == u')' && --m_nDepth == 0) {
            next = State::AfterRow;
        }
        break;
    case State::AfterRow:
    case State::End:
        if (m_state == State::AfterRow && punct == u',') {
            next = State::Values;
        } else if (punct == u';') {
            next = State::Start;
        } else if (token == Token::Word) {
            m_state = State::Start; // the next statement, without a ';' before it
            Take(token, punct);
            return;
        }
        break;
    case State::Set:
        next = is("IDENTITY_INSERT")                      ? State::SetName
               : is("NOCOUNT") || is("QUOTED_IDENTIFIER") ? State::SetOnOff
               : word && m_strWord.rfind("ANSI_", 0) == 0 ? State::SetOnOff
                                                          : State::Refused;
        break;
    case State::SetName:
    case State::SetNameDot:
        next = name ? State::SetAfterName : punct == u'.' ? State::SetNameDot : State::Refused;
        break;
    case State::SetAfterName:
        next = punct == u'.' ? State::SetNameDot : onOff ? State::End : State::Refused;
        break;
    case State::SetOnOff:
        next = onOff ? State::End : State::Refused;
        break;
    case State::Refused:
        break;
    }
    m_state = next;
}

bool DataEntryScan::Clean() const {
    return m_lex == Lex::Normal && m_pending == 0 &&
           (m_state == State::Start || m_state == State::AfterRow || m_state == State::End);
}

void DataEntryScan::Separator() {
    // A batch that ends inside a statement, a string or a comment fails on the server.
    m_state = Clean() ? State::Start : State::Refused;
}

bool DataEntryScan::Finish() {
    if (m_state == State::Refused) {
        return false;
    }
    if (m_nHeld > 0 || m_bStreaming) {
        // The last line has no line feed: the splitter still takes it as a line.
        if (!m_bStreaming && LineIs(m_held, m_nHeld, "go")) {
            m_nHeld = 0;
            Separator();
        } else {
            FlushHeld();
        }
    }
    // The text's end closes a word, a '-' or '/', and a string whose closing quote came last.
    Char(u'\n');
    return m_state != State::Refused && Clean();
}

bool IsDataEntry(const std::u16string& path, const std::atomic<int>& runState) {
    if (IsDataFile(path)) {
        return true;
    }
    ScriptReader reader(runState);
    if (!reader.Open(path)) {
        return false;
    }
    DataEntryScan scan;
    std::u16string_view text;
    while (runState.load() <= 0 && !scan.Refused()) {
        if (!reader.Next(text)) {
            return false;
        }
        if (text.empty()) {
            return scan.Finish();
        }
        scan.Feed(text);
    }
    return false;
}

} // namespace odbcrun
