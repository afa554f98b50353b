/*
 * Cuts a log's decoded text into failure records and writes records back as log text.
 * ErrorLogParser takes one line at a time and gathers statement lines until a line closes the
 * record: a driver-style message comment, a header, a left-to-resume line, or the end of the log.
 * Each closed record waits in a queue until Take hands it out. ParseErrorLog and DecodeErrorLog do
 * the same over a whole text or buffer. RecordText writes the form the parser reads back, and
 * ErrorLogTextWriter writes each header only where it changes.
 */
#include "odbcrun/core/errorlog/ErrorLogRecords.h"

#include "odbcrun/core/errorlog/ErrorLogReader.h"

namespace odbcrun {

namespace {

// An empty line counts as blank, as does one of only spaces, tabs and CRs.
bool IsBlankLine(std::u16string_view line) {
    for (const char16_t c : line) {
        if (c != u' ' && c != u'\t' && c != u'\r') {
            return false;
        }
    }
    return true;
}

std::u16string_view WithoutCr(std::u16string_view line) {
    if (!line.empty() && line.back() == u'\r') {
        line.remove_suffix(1);
    }
    return line;
}

bool IsHeaderLine(std::u16string_view line) {
    line = WithoutCr(line);
    return line.starts_with(u"/* ===== File '") && line.ends_with(u"' ===== */");
}

bool IsSqlStateChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// The text of a message ends ",SSSSS,N" (N a decimal, perhaps negative), or is empty.
bool EndsLikeDriverMessage(std::u16string_view text) {
    // Example: "Invalid object name,42S02,208" passes: after the last comma comes 208, all digits,
    // and the six units before it are ",42S02". A native of "-1" passes too, but a trailing comma
    // or a lone "-" does not. The comma < 6 test makes sure those six units exist.
    if (text.empty()) {
        return true;
    }
    const size_t comma = text.rfind(u',');
    if (comma == std::u16string_view::npos || comma < 6 || comma + 1 == text.size()) {
        return false;
    }
    std::u16string_view native = text.substr(comma + 1);
    if (native.front() == u'-') {
        native.remove_prefix(1);
    }
    if (native.empty()) {
        return false;
    }
    for (const char16_t c : native) {
        if (c < u'0' || c > u'9') {
            return false;
        }
    }
    const std::u16string_view state = text.substr(comma - 6, 6);
    if (state[0] != u',') {
        return false;
    }
    for (size_t i = 1; i < 6; ++i) {
        if (!IsSqlStateChar(state[i])) {
            return false;
        }
    }
    return true;
}

bool IsMessageLine(std::u16string_view line) {
    line = WithoutCr(line);
    if (!line.starts_with(u"/* ") || !line.ends_with(u" */") || line.size() < 6) {
        return false;
    }
    const std::u16string_view body = line.substr(3, line.size() - 6);
    // The run makes a message comment-safe: a "*/" inside ends some other comment.
    return body.find(u"*/") == std::u16string_view::npos && EndsLikeDriverMessage(body);
}

std::u16string_view WithoutLineEnd(std::u16string_view line) {
    if (!line.empty() && line.back() == u'\n') {
        line.remove_suffix(1);
    }
    return WithoutCr(line);
}

constexpr std::u16string_view kLeftStart = u"/* ===== Left to --resume: ";
constexpr std::u16string_view kLeftEnd = u" ===== */";

bool IsLeftLine(std::u16string_view line) {
    line = WithoutCr(line);
    return line.size() >= kLeftStart.size() + kLeftEnd.size() && line.starts_with(kLeftStart) &&
           line.ends_with(kLeftEnd);
}

// After a batch left to --resume, any comment line is its message: the words of a cancel
// need not end like the driver's.
bool IsLeftMessageLine(std::u16string_view line) {
    line = WithoutCr(line);
    return line.size() >= 6 && line.starts_with(u"/* ") && line.ends_with(u" */");
}

// A statement line left to --resume stands behind "-- " ("--" when it is empty).
std::u16string_view WithoutCommentPrefix(std::u16string_view line) {
    if (line.starts_with(u"-- ")) {
        line.remove_prefix(3);
    } else if (line.starts_with(u"--")) {
        line.remove_prefix(2);
    }
    return line;
}

// The statement the lines make: blank lines around it dropped, its last line end too.
std::u16string Statement(const std::vector<std::u16string>& lines, bool left) {
    // For a record left to --resume, each line is judged and copied without its "--" prefix, so
    // the statement comes back as it stood before RecordText commented it out.
    size_t first = 0;
    size_t last = lines.size();
    auto text = [&](size_t i) {
        const std::u16string_view line = lines[i];
        return left ? WithoutCommentPrefix(line) : line;
    };
    while (first < last && IsBlankLine(WithoutLineEnd(text(first)))) {
        ++first;
    }
    while (last > first && IsBlankLine(WithoutLineEnd(text(last - 1)))) {
        --last;
    }
    std::u16string statement;
    for (size_t i = first; i < last; ++i) {
        statement += i + 1 == last ? WithoutLineEnd(text(i)) : text(i);
    }
    return statement;
}

} // namespace

std::u16string LeftToResumeLine(std::u16string_view why) {
    return std::u16string(kLeftStart) + std::u16string(why) + u"; not rerun from this log" +
           std::u16string(kLeftEnd);
}

std::u16string DecodeErrorLog(std::string_view bytes) {
    const ErrorLogFormat format = ErrorLogFormatOf(bytes.substr(0, kErrorLogHead), bytes);
    ErrorLogDecoder decoder(format.m_encoding);
    std::u16string text;
    decoder.Feed(bytes.substr(format.m_nMarkLength), text);
    decoder.Finish(text);
    return text;
}

std::vector<ErrorLogRecord> ParseErrorLog(std::u16string_view text) {
    ErrorLogParser parser;
    size_t start = 0;
    while (start < text.size()) {
        const size_t lf = text.find(u'\n', start);
        const size_t end = lf == std::u16string_view::npos ? text.size() : lf + 1;
        parser.Line(text.substr(start, end - start));
        start = end;
    }
    parser.Finish();
    std::vector<ErrorLogRecord> records;
    ErrorLogRecord record;
    while (parser.Take(record)) {
        records.push_back(std::move(record));
    }
    return records;
}

void ErrorLogParser::Add(std::u16string message) {
    const bool left = !m_strLeft.empty();
    ErrorLogRecord record{m_strHeader, Statement(m_lines, left), std::move(message), m_strLeft};
    m_lines.clear();
    m_strLeft.clear();
    m_nHeld = 0;
    // A blank statement with a message is one the user deleted, so it is dropped. A left-to-resume
    // record is kept even when its statement is empty.
    if (!record.m_strStatement.empty() || left) {
        m_ready.push_back(std::move(record));
    }
}

void ErrorLogParser::Line(std::u16string_view line) {
    const std::u16string_view bare = WithoutLineEnd(line);
    // A header or left-to-resume line first closes whatever was gathered as a record without a
    // message (a statement the user added), since the new line starts another record. m_strHeader
    // outlives Add, so later records stand under it.
    if (IsHeaderLine(bare)) {
        Add(u"");
        m_strHeader = std::u16string(bare);
    } else if (IsLeftLine(bare)) {
        Add(u"");
        m_strLeft = std::u16string(bare);
    } else if (IsMessageLine(bare) || (!m_strLeft.empty() && IsLeftMessageLine(bare))) {
        Add(std::u16string(bare));
    } else if (!m_strLeft.empty() && !bare.starts_with(u"--") && !IsBlankLine(bare)) {
        // The batch left to --resume ended without a message line.
        Add(u"");
        // m_strLeft is empty after Add, so this second call cannot take this branch again.
        Line(line);
    } else {
        m_lines.emplace_back(line);
        m_nHeld += line.size();
    }
}

void ErrorLogParser::Finish() {
    Add(u"");
}

bool ErrorLogParser::Take(ErrorLogRecord& record) {
    if (m_ready.empty()) {
        return false;
    }
    record = std::move(m_ready.front());
    m_ready.pop_front();
    return true;
}

std::u16string RecordText(const ErrorLogRecord& record, bool withHeader) {
    std::u16string text;
    if (withHeader && !record.m_strHeader.empty()) {
        text += record.m_strHeader + u"\r\n";
    }
    if (record.m_strLeftToResume.empty()) {
        text += record.m_strStatement + u"\r\n";
    } else {
        text += record.m_strLeftToResume + u"\r\n";
        size_t start = 0;
        const std::u16string_view statement = record.m_strStatement;
        // Each statement line goes behind "-- ", or "--" when it is empty or just a CR, and keeps
        // its own line end; the last line gets CR LF. Example: "SELECT 1\r\n\r\nGO" gives "--
        // SELECT 1\r\n", "--\r\n" and "-- GO\r\n", which WithoutCommentPrefix turns back into the
        // same statement.
        for (;;) {
            const size_t lf = statement.find(u'\n', start);
            const std::u16string_view line = statement.substr(
                start, lf == std::u16string_view::npos ? std::u16string_view::npos : lf - start);
            text += WithoutCr(line).empty() ? u"--" : u"-- ";
            text += line;
            text += lf == std::u16string_view::npos ? u"\r\n" : u"\n";
            if (lf == std::u16string_view::npos) {
                break;
            }
            start = lf + 1;
        }
    }
    if (!record.m_strMessage.empty()) {
        text += record.m_strMessage + u"\r\n";
    }
    return text;
}

std::u16string ErrorLogTextWriter::Text(const ErrorLogRecord& record) {
    // Example: records under headers A, A, B write A before the first and B before the third; the
    // first record always writes its header when it has one.
    const bool withHeader = !m_bAny || record.m_strHeader != m_strHeader;
    m_strHeader = record.m_strHeader;
    m_bAny = true;
    return RecordText(record, withHeader);
}

} // namespace odbcrun
