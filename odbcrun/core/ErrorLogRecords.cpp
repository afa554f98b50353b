/*
 * Reads back the error log the run writes so its statements can be run again. DecodeErrorLog
 * chooses a decoding from a leading mark or from whether the bytes are valid UTF-8. ParseErrorLog
 * walks the lines once and cuts a record at each header or message line. A message line is known
 * by its shape rather than its place, so a user may edit, add or delete statements between
 * records. Lines are views into the decoded text, so that text must outlive the parse; records
 * hold copies.
 */
#include "odbcrun/core/ErrorLogRecords.h"

#include "odbcrun/core/AnsiDecoder.h"
#include "odbcrun/core/TextCodec.h"

namespace odbcrun {

namespace {

bool IsBlankLine(std::u16string_view line) {
    for (const char16_t c : line) {
        // '\r' counts as blank, so lines ending CR LF or LF are treated alike.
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
    // Matches the header line LogFailure writes around the script's display name.
    return line.starts_with(u"/* ===== File '") && line.ends_with(u"' ===== */");
}

bool IsSqlStateChar(char16_t c) {
    return (c >= u'0' && c <= u'9') || (c >= u'A' && c <= u'Z');
}

// The text of a message ends ",SSSSS,N" (N a decimal, perhaps negative), or is empty.
bool EndsLikeDriverMessage(std::u16string_view text) {
    if (text.empty()) {
        return true;
    }
    const size_t comma = text.rfind(u',');
    // comma < 6 leaves room for ",SSSSS" before it, and a comma at the very end has no native
    // code.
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
    // For example, "Invalid object name,42S02,208": native is "208" and state is ",42S02", so the
    // text passes.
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

// Lines with their line feeds, the last one perhaps without.
std::vector<std::u16string_view> SplitLines(std::u16string_view text) {
    std::vector<std::u16string_view> lines;
    size_t start = 0;
    // Empty text gives no lines, and a last line without a line feed is still kept.
    while (start < text.size()) {
        const size_t lf = text.find(u'\n', start);
        const size_t end = lf == std::u16string_view::npos ? text.size() : lf + 1;
        lines.push_back(text.substr(start, end - start));
        start = end;
    }
    return lines;
}

std::u16string_view WithoutLineEnd(std::u16string_view line) {
    if (!line.empty() && line.back() == u'\n') {
        line.remove_suffix(1);
    }
    return WithoutCr(line);
}

// The statement the lines [first, last) make: blank lines around it dropped, its last line
// end too.
std::u16string Statement(const std::vector<std::u16string_view>& lines, size_t first, size_t last) {
    // Leading and trailing blank lines are dropped, so a statement made only of blank lines comes
    // out empty.
    while (first < last && IsBlankLine(WithoutLineEnd(lines[first]))) {
        ++first;
    }
    while (last > first && IsBlankLine(WithoutLineEnd(lines[last - 1]))) {
        --last;
    }
    std::u16string statement;
    for (size_t i = first; i < last; ++i) {
        // Inner lines keep their own CR LF or LF; only the last line loses its end.
        statement += i + 1 == last ? WithoutLineEnd(lines[i]) : lines[i];
    }
    return statement;
}

} // namespace

std::u16string DecodeErrorLog(std::string_view bytes) {
    if (bytes.starts_with("\xFF\xFE")) {
        bytes.remove_prefix(2);
        std::u16string text;
        text.reserve(bytes.size() / 2 + 1);
        // Two bytes make one little-endian unit. An odd last byte is left out of the pairs and
        // becomes U+FFFD below.
        for (size_t i = 0; i + 1 < bytes.size(); i += 2) {
            text += static_cast<char16_t>(static_cast<unsigned char>(bytes[i]) |
                                          (static_cast<unsigned char>(bytes[i + 1]) << 8));
        }
        if (bytes.size() % 2 != 0) {
            text += u'\uFFFD';
        }
        return text;
    }
    // After a UTF-8 mark the bytes must still be valid UTF-8; otherwise they go to Windows-1252
    // without the mark.
    if (bytes.starts_with("\xEF\xBB\xBF")) {
        bytes.remove_prefix(3);
    }
    if (IsValidUtf8(bytes)) {
        return FromUtf8(bytes);
    }
    // Windows-1252 gives one unit per byte, so the text is sized to the byte count.
    std::u16string text(bytes.size(), u'\0');
    DecodeWindows1252(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(),
                      text.data());
    return text;
}

std::vector<ErrorLogRecord> ParseErrorLog(std::u16string_view text) {
    const std::vector<std::u16string_view> lines = SplitLines(text);
    std::vector<ErrorLogRecord> records;
    std::u16string header;
    size_t start = 0; // first line of the statement being gathered
    // Captures header and start by reference, so each record gets the header current when add
    // runs. At a header line add runs first, so text above a header stays under the previous
    // header.
    auto add = [&](size_t end, std::u16string message) {
        ErrorLogRecord record{header, Statement(lines, start, end), std::move(message)};
        // A message whose statement is blank, or blank text before a header or the end, gives no
        // record.
        if (!record.m_strStatement.empty()) {
            records.push_back(std::move(record));
        }
    };
    for (size_t i = 0; i < lines.size(); ++i) {
        const std::u16string_view line = WithoutLineEnd(lines[i]);
        if (IsHeaderLine(line)) {
            // Text before a header without a message line becomes a record with an empty message.
            add(i, u"");
            header = std::u16string(line);
            start = i + 1;
        } else if (IsMessageLine(line)) {
            add(i, std::u16string(line));
            start = i + 1;
        }
    }
    add(lines.size(), u"");
    return records;
}

} // namespace odbcrun
