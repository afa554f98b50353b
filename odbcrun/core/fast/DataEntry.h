#pragma once

#include "odbcrun/core/sql/SqlLexer.h"

#include <atomic>
#include <cstdint>
#include <string>
#include <string_view>

namespace odbcrun {

// Tells from a script's text, fed piece by piece in any cut, whether it only adds rows: its
// statements are all `INSERT [INTO] name [(columns)] VALUES (...)[, (...)]` and session
// settings (`SET IDENTITY_INSERT name ON|OFF`, `SET NOCOUNT`, `SET ANSI_...`, `SET
// QUOTED_IDENTIFIER`, each ON or OFF), with comments, ';' and "go" lines between them. Such
// a script neither reads nor changes what another script made, so it may load at the same
// time as other such scripts. Lines the splitter drops (the transaction markers) are
// dropped here too. Anything else (a SELECT inside VALUES, INSERT ... SELECT, a variable, a
// statement cut by a "go" line, an unclosed string) makes it no data entry: a doubt only
// costs speed. Memory stays the same however long the text or its lines.
class DataEntryScan {
public:
    void Feed(std::u16string_view text);
    // The text has ended: true when it is a data entry.
    bool Finish();
    // Already known to be no data entry: the rest need not be read.
    bool Refused() const { return m_state == State::Refused; }

private:
    enum class State {
        Start,   // before a statement
        Insert,  // after INSERT
        Into,    // after INTO: the table's name comes
        Name,    // after a part of the table's name
        NameDot, // after a '.' in the table's name
        Columns, // inside the column list
        AfterColumns,
        Values,   // after VALUES or a ',' between rows: '(' comes
        Row,      // inside a row's parentheses
        AfterRow, // after a row: ',' another row, or the statement has ended
        Set,      // after SET
        SetName,  // after SET IDENTITY_INSERT: the table's name comes
        SetAfterName,
        SetNameDot,
        SetOnOff, // ON or OFF comes
        End,      // a statement has ended without ';'
        Refused,
    };
    enum class Token { Word, Name, Literal, Punct };

    void Part(std::u16string_view part);
    void EndLine();
    void FlushHeld();
    void Lex(std::u16string_view text);
    void EndText();
    void Read(const SqlToken& token);
    void Take(Token token, char16_t punct = 0);
    void Separator();
    bool Clean() const;

    State m_state = State::Start;
    SqlLexer m_lexer;
    // The start of the current line, held back until it is known not to be a "go" line or a
    // marker; m_nHeld counts its units, m_bStreaming says the line is too long to be one.
    char16_t m_held[40] = {};
    size_t m_nHeld = 0;
    bool m_bStreaming = false;
    int m_nDepth = 0;      // parentheses open inside a row
    std::string m_strWord; // the word being read, upper case, its first units only
    bool m_bLongWord = false;
};

// Whether the entry at path (resolved) is a data entry: a data file, or a script
// DataEntryScan takes. The script is read to its end unless refused earlier; runState > 0
// cuts it short (no data entry then).
bool IsDataEntry(const std::u16string& path, const std::atomic<int>& runState);

} // namespace odbcrun
