/*
 * Scans a script through DataEntryScan one line at a time. Feed cuts the text at line feeds, and
 * Part holds back each line's first 40 units so that EndLine can turn "go" lines into batch ends
 * and drop the transaction markers. Everything else goes to Lex, which drives the SqlLexer and
 * hands each finished token, through Read, to Take: a state machine over INSERT ... VALUES and SET
 * statements. Once the state is Refused, every loop stops early. IsDataEntry feeds ScriptReader's
 * pieces in and reads an empty piece as the end of the text.
 */
#include "odbcrun/core/fast/DataEntry.h"

#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/script/ScriptReader.h"

#include <algorithm>

namespace odbcrun {

namespace {

// The line, its trailing spaces and carriage returns left off, equals text (ASCII letters
// compared without regard to case).
bool LineIs(const char16_t* line, size_t length, std::string_view text) {
    // Trailing spaces and carriage returns are trimmed first, so "GO \r" (4 units) shrinks to 2
    // and matches "go".
    while (length > 0 && (line[length - 1] == u' ' || line[length - 1] == u'\r')) {
        --length;
    }
    if (length != text.size()) {
        return false;
    }
    for (size_t i = 0; i < length; ++i) {
        if (SqlUpper(line[i]) != SqlUpper(static_cast<char16_t>(text[i]))) {
            return false;
        }
    }
    return true;
}

// Words longer than this set m_bLongWord: they match no keyword but still count as names.
constexpr size_t kMaxWord = 32;

} // namespace

void DataEntryScan::Feed(std::u16string_view text) {
    while (!text.empty() && m_state != State::Refused) {
        const size_t lineEnd = text.find(u'\n');
        // Without a line feed, the piece ends mid-line; the next Feed continues the same line.
        if (lineEnd == std::u16string_view::npos) {
            Part(text);
            return;
        }
        Part(text.substr(0, lineEnd));
        EndLine();
        text.remove_prefix(lineEnd + 1);
    }
}

void DataEntryScan::Part(std::u16string_view part) {
    if (!m_bStreaming) {
        // Copies only as many units as m_held has room left for. A 45-unit line keeps 40 here; the
        // 5 left over flush the held units to the lexer and switch to streaming.
        const size_t held = std::min(part.size(), std::size(m_held) - m_nHeld);
        std::copy_n(part.begin(), held, m_held + m_nHeld);
        m_nHeld += held;
        part.remove_prefix(held);
        if (part.empty()) {
            return;
        }
        // Too long for a "go" line or a marker: the rest of it is plain text.
        FlushHeld();
        m_bStreaming = true;
    }
    Lex(part);
}

void DataEntryScan::EndLine() {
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
    // The line feed itself reaches the lexer, so line comments end and words break at each line's
    // end.
    Lex(u"\n");
}

void DataEntryScan::FlushHeld() {
    Lex(std::u16string_view(m_held, m_nHeld));
    m_nHeld = 0;
}

void DataEntryScan::Lex(std::u16string_view text) {
    size_t at = 0;
    while (at < text.size() && m_state != State::Refused) {
        // With no token left open, a new token starts here and the word buffer resets; a word cut
        // across pieces keeps adding to it.
        const bool fresh = !m_lexer.Open();
        const SqlToken token = m_lexer.Next(text, at, true);
        if (token.kind == SqlTokenKind::Word) {
            if (fresh) {
                m_strWord.clear();
                m_bLongWord = false;
            }
            for (size_t i = at; i < token.end; ++i) {
                if (m_strWord.size() == kMaxWord) {
                    m_bLongWord = true;
                    break;
                }
                // Units outside ASCII become '?', so such a word matches no keyword.
                m_strWord += static_cast<char>(text[i] < 0x80 ? SqlUpper(text[i]) : u'?');
            }
        }
        at = token.end;
        // A token still open at the piece's end is read only once a later piece or EndText closes
        // it.
        if (!token.open) {
            Read(token);
        }
    }
}

void DataEntryScan::EndText() {
    // A number's sign may leave one more token behind it.
    while (m_lexer.Open() && m_state != State::Refused) {
        const SqlToken token = m_lexer.End();
        // A string or comment still open at the end of the text or batch refuses the script.
        if (!token.closed) {
            m_state = State::Refused;
            return;
        }
        Read(token);
    }
}

void DataEntryScan::Read(const SqlToken& token) {
    switch (token.kind) {
    case SqlTokenKind::Blank:
    case SqlTokenKind::LineComment:
    case SqlTokenKind::BlockComment:
        return;
    case SqlTokenKind::String:
    case SqlTokenKind::NString:
    case SqlTokenKind::Number:
        Take(Token::Literal);
        return;
    case SqlTokenKind::BracketName:
    case SqlTokenKind::QuotedName:
        Take(Token::Name);
        return;
    case SqlTokenKind::Word:
        Take(Token::Word);
        return;
    case SqlTokenKind::Punct:
        Take(Token::Punct, token.lead);
        return;
    }
}

void DataEntryScan::Take(Token token, char16_t punct) {
    // Words cut at kMaxWord match no keyword, since m_strWord holds only their start.
    const bool word = token == Token::Word && !m_bLongWord;
    const auto is = [&](std::string_view keyword) { return word && m_strWord == keyword; };
    // Any word but VALUES can be a name part, so "INSERT t VALUES" goes Insert, then Name, then
    // Values. INTO is checked before names in the Insert state.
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
        // The '(' that opens the row counts as the first open parenthesis.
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
        // A ',' adds a row only after a row, not after a SET. A literal or any other punctuation
        // mark leaves next at Refused.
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
    // Only these states stand between complete statements.
    return m_state == State::Start || m_state == State::AfterRow || m_state == State::End;
}

void DataEntryScan::Separator() {
    // A batch that ends inside a statement, a string or a comment fails on the server.
    EndText();
    m_state = Clean() ? State::Start : State::Refused;
}

bool DataEntryScan::Finish() {
    if (m_state == State::Refused) {
        return false;
    }
    // Held units or a streaming line mean the text ended without a final line feed.
    if (m_nHeld > 0 || m_bStreaming) {
        // The last line has no line feed: the splitter still takes it as a line.
        if (!m_bStreaming && LineIs(m_held, m_nHeld, "go")) {
            m_nHeld = 0;
            Separator();
        } else {
            FlushHeld();
        }
    }
    EndText();
    return Clean();
}

bool IsDataEntry(const std::u16string& path, const std::atomic<int>& runState) {
    // A data file is taken as it is, without a scan.
    if (IsDataFile(path)) {
        return true;
    }
    ScriptReader reader(runState);
    if (!reader.Open(path)) {
        return false;
    }
    DataEntryScan scan;
    std::u16string_view text;
    // A stop (runState above 0) or a refusal ends the loop, and both give false.
    while (runState.load() <= 0 && !scan.Refused()) {
        // A read that fails means no data entry.
        if (!reader.Next(text)) {
            return false;
        }
        // An empty piece marks the end of the text.
        if (text.empty()) {
            return scan.Finish();
        }
        scan.Feed(text);
    }
    return false;
}

} // namespace odbcrun
