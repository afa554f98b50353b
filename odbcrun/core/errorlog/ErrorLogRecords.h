#pragma once

#include <cstddef>
#include <deque>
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
    // For a batch a lost connection or a cancel cut short, the line that says it is left to
    // --resume; such a record stands in the log as comment lines and is never rerun.
    std::u16string m_strLeftToResume;
};

// The line that marks a batch cut short as left to --resume; why says what cut it.
std::u16string LeftToResumeLine(std::u16string_view why);

// The text of a log's bytes: FF FE starts UTF-16 little-endian (as the run writes it), EF
// BB BF UTF-8; without a mark, UTF-8 (as an editor may save it) when the bytes are valid
// UTF-8, else Windows-1252. FE FF starts UTF-16 big-endian, and a log without a mark whose
// NUL bytes stand as in UTF-16 (ErrorLogFormatOf) is UTF-16 too.
std::u16string DecodeErrorLog(std::string_view bytes);

// Cuts a log's text into its records. A record ends with its message line: a line
// "/* ... */" whose comment closes at the line's end and whose text ends with the driver's
// ",SQLSTATE,native" (or is empty), which tells it from a comment of a statement. File
// header lines "/* ===== File '...' ===== */" start a script's records. A statement is
// the text between the previous record (or header) and its message line, without the
// blank lines around it and its last line end; line ends inside it are kept as they are
// (CR LF or LF). Text that is not blank but has no message line before the next header or
// the end is a record without a message (a statement the user added); a message whose
// statement is blank was deleted by the user and gives no record. A line left to --resume
// starts a record of its own whose statement lines stand behind "-- ".
std::vector<ErrorLogRecord> ParseErrorLog(std::u16string_view text);

// ParseErrorLog a line at a time, holding only the record being gathered.
class ErrorLogParser {
public:
    // The next line of the log with its line feed (the last one perhaps without).
    void Line(std::u16string_view line);
    // The log has ended.
    void Finish();
    // Takes the next record that is complete; false when none is.
    bool Take(ErrorLogRecord& record);
    // Code units held for records not yet taken.
    size_t Held() const { return m_nHeld; }

private:
    void Add(std::u16string message);

    std::u16string m_strHeader;
    std::u16string m_strLeft;            // the left-to-resume line of the record being gathered
    std::vector<std::u16string> m_lines; // the lines of the statement being gathered
    std::deque<ErrorLogRecord> m_ready;
    size_t m_nHeld = 0;
};

// The log's text of one record, as the run writes it: the header line first when
// withHeader (and the record has one), the statement (for a record left to --resume, its
// line and the statement's lines behind "-- "), its message line, each line ending CR LF.
std::u16string RecordText(const ErrorLogRecord& record, bool withHeader);

// The log's text of records that follow one another: each header once, before the first
// record under it.
class ErrorLogTextWriter {
public:
    std::u16string Text(const ErrorLogRecord& record);

private:
    std::u16string m_strHeader;
    bool m_bAny = false;
};

} // namespace odbcrun
