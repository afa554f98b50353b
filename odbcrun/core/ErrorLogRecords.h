#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace odbcrun {

// One failure record of the error log: the statement as the log holds it (perhaps
// repaired by the user), the message of its failure, and the file header line it stands
// under (empty for records before any header).
struct ErrorLogRecord {
    std::u16string m_strHeader;
    std::u16string m_strStatement;
    std::u16string m_strMessage; // the "/* ... */" line, without its line end
};

// The text of a log's bytes: FF FE starts UTF-16 little-endian (as the run writes it), EF
// BB BF UTF-8; without a mark, UTF-8 (as an editor may save it) when the bytes are valid
// UTF-8, else Windows-1252.
std::u16string DecodeErrorLog(std::string_view bytes);

// Cuts a log's text into its records. A record ends with its message line: a line
// "/* ... */" whose comment closes at the line's end and whose text ends with the driver's
// ",SQLSTATE,native" (or is empty), which tells it from a comment of a statement. File
// header lines "/* ===== File '...' ===== */" start a script's records. A statement is
// the text between the previous record (or header) and its message line, without the
// blank lines around it and its last line end; line ends inside it are kept as they are
// (CR LF or LF). Text that is not blank but has no message line before the next header or
// the end is a record without a message (a statement the user added); a message whose
// statement is blank was deleted by the user and gives no record.
std::vector<ErrorLogRecord> ParseErrorLog(std::u16string_view text);

} // namespace odbcrun
