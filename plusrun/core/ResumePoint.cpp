/*
 * Writes and reads the session-log lines that let a later load take up where an earlier one
 * stopped. The writers build lines whose fixed parts are the same constants Take matches on, so
 * both sides must change together. LogScanner keeps fed bytes in a buffer, and Scan finds each
 * stamped entry in it and hands the entry's text to Take. Take starts a new LoggedLoad at each
 * "Load into " line and updates it from script-start and end lines. ReadLoggedLoad streams a file
 * through the scanner, and FindScript maps a logged name back to an index in the current list.
 */
#include "plusrun/core/ResumePoint.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "plusrun/core/FolderLookup.h"
#include "plusrun/core/RunEnd.h"
#include "plusrun/core/RunResult.h"

#include <algorithm>
#include <charconv>
#include <fstream>

namespace plusrun {

namespace {

// kCompleted, kStoppedBy and kUserAfter must match the texts RunEndLines writes, or end lines are
// not recognised.
constexpr std::string_view kLoadInto = "Load into ";
constexpr std::string_view kScript = "Script ";
constexpr std::string_view kOf = " of ";
constexpr std::string_view kStarts = " starts: ";
constexpr std::string_view kCompleted = "Completed: ";
constexpr std::string_view kStoppedBy = "Stopped by ";
constexpr std::string_view kUserAfter = "Stopped by the user after ";

// A line longer than this is output, never one of ours: it is not kept.
constexpr std::size_t kMaxLine = 64 << 10;
// Equal to npos, so it can never be mistaken for a real stamp length.
constexpr std::size_t kNeedMore = std::string_view::npos;
// "[hh:mm:ss-mmm] "
constexpr std::size_t kLongestStamp = 15;

bool IsDigit(char c) {
    return c >= '0' && c <= '9';
}

// The length of the stamp "[hh:mm:ss-ms] " at the start of text (milliseconds take two or
// three digits); 0 when there is none, kNeedMore when text ends before that is known.
std::size_t StampLength(std::string_view text) {
    // Each '0' stands for any digit, and the other bytes must match exactly. Example:
    // "[09:15:02-457] x" matches 12 bytes, takes the third millisecond digit, finds "] " and
    // returns 15.
    static constexpr std::string_view kShape = "[00:00:00-00";
    for (std::size_t i = 0; i < kShape.size(); ++i) {
        // Running out of bytes before any mismatch means the stamp may still be completed by the
        // next chunk.
        if (i == text.size())
            return kNeedMore;
        if (kShape[i] == '0' ? !IsDigit(text[i]) : text[i] != kShape[i])
            return 0;
    }
    std::size_t i = kShape.size();
    if (i < text.size() && IsDigit(text[i]))
        ++i;
    // Both the ']' and the space must be present before the stamp is accepted or refused.
    if (i + 2 > text.size())
        return kNeedMore;
    return text[i] == ']' && text[i + 1] == ' ' ? i + 2 : 0;
}

// Where the first whole stamp in [from, limit) starts; npos for none.
std::size_t NextStamp(std::string_view buffer, std::size_t from, std::size_t limit) {
    // Only whole stamps count here; a stamp cut off at the buffer end is not taken as an end.
    for (std::size_t at = buffer.find('[', from); at < limit; at = buffer.find('[', at + 1)) {
        const std::size_t stamp = StampLength(buffer.substr(at));
        if (stamp != 0 && stamp != kNeedMore)
            return at;
    }
    return std::string_view::npos;
}

// Only a non-empty run of decimal digits filling the whole text gives a value; a sign, a space or
// an overflow gives nothing.
std::optional<std::size_t> Number(std::string_view text) {
    std::size_t value = 0;
    const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (error != std::errc() || end != text.data() + text.size() || text.empty())
        return std::nullopt;
    return value;
}

// The causes that stop a load at a script before SQL*Plus ran any of it.
bool StoppedBeforeScript(std::string_view line) {
    // These three causes mean SQL*Plus ran none of the script; any other stop cause means part of
    // it may have run.
    for (const int result : {RUN_START_FAILED, RUN_SCRIPT_NOT_OPENED, RUN_SCRIPT_NOT_REGULAR}) {
        const std::string prefix = std::string(kStoppedBy) + StopCause(result) + " in ";
        if (line.starts_with(prefix))
            return true;
    }
    return false;
}

} // namespace

std::string LoadTarget(const std::string& strDatabase, const std::string& strUser, bool bOsAuth) {
    // Example: ("ORCL", "scott", false) gives "database ORCL, user scott"; with bOsAuth the user
    // is left out.
    return "database " + strDatabase + (bOsAuth ? ", OS authentication" : ", user " + strUser);
}

std::string LoadTargetLine(const std::string& strDatabase, const std::string& strUser,
                           bool bOsAuth) {
    return std::string(kLoadInto) + LoadTarget(strDatabase, strUser, bOsAuth) + "\n";
}

std::string ScriptStartLine(std::size_t nPosition, std::size_t nListed,
                            const std::string& strName) {
    // Example: position 0 of 5 for "a/b.sql" gives "Script 1 of 5 starts: a/b.sql", which Take
    // reads back as m_nLastStarted 0.
    return std::string(kScript) + std::to_string(nPosition + 1) + std::string(kOf) +
           std::to_string(nListed) + std::string(kStarts) + strName + "\n";
}

std::string PartWayNote(const std::string& strName) {
    return strName + " stopped part-way; what it committed is kept; it runs again from its start";
}

std::optional<std::size_t> LoggedLoad::ResumeAt() const {
    if (m_nListed == 0 || m_end == COMPLETED)
        return std::nullopt;
    // Only after a stop by the user did the last script finish, so only then does the resume move
    // one on. Example: index 4 of 5 with AFTER_SCRIPT gives 5, past the list, so nothing is left.
    const std::size_t at = m_nLastStarted + (m_end == AFTER_SCRIPT ? 1 : 0);
    if (at >= m_nListed)
        return std::nullopt;
    return at;
}

void LogScanner::Feed(std::string_view bytes) {
    // Bytes the last Scan left unconsumed stay ahead of the new ones.
    m_strBuffer.append(bytes);
    Scan(false);
}

std::optional<LoggedLoad> LogScanner::Finish() {
    // With bAtEnd, Scan takes a final entry that has no line end and drops a stamp cut off at the
    // end.
    Scan(true);
    m_strBuffer.clear();
    return m_load;
}

void LogScanner::Scan(bool bAtEnd) {
    // Each path that changes m_strBuffer returns right afterwards, so this view is never read once
    // it is stale.
    const std::string_view buffer = m_strBuffer;
    std::size_t pos = 0;
    // The first line end at or after the stamp in hand, looked for once per line: a long
    // line full of stamps costs one pass.
    std::size_t lineEnd = buffer.find('\n');
    for (;;) {
        // Entries are found by their stamps, not by line starts, so a stamp that follows output
        // without a line end is still seen.
        const std::size_t at = buffer.find('[', pos);
        if (at == std::string_view::npos) {
            m_strBuffer.clear();
            return;
        }
        const std::size_t stamp = StampLength(buffer.substr(at));
        // A '[' that starts no stamp is output text; the search goes on from the next byte.
        if (stamp == 0) {
            pos = at + 1;
            continue;
        }
        // A stamp cut off by the chunk end is kept from its '[' until more bytes come; at the end
        // of input it is dropped.
        if (stamp == kNeedMore) {
            if (bAtEnd)
                m_strBuffer.clear();
            else
                m_strBuffer.erase(0, at);
            return;
        }
        // lineEnd is looked up again only once the stamp in hand has passed it, which keeps the
        // pass linear.
        if (lineEnd != std::string_view::npos && lineEnd < at)
            lineEnd = buffer.find('\n', at);
        // The text ends at the line end, or where the next entry's stamp starts when the
        // output before it had no line end of its own.
        const std::size_t lineLimit = lineEnd == std::string_view::npos ? buffer.size() : lineEnd;
        // The search for the next stamp runs at most kMaxLine bytes past this one, plus one byte
        // so a stamp at exactly kMaxLine is found, and never beyond the line end.
        std::size_t end = NextStamp(buffer, at + stamp, std::min(lineLimit, at + kMaxLine + 1));
        if (end == std::string_view::npos) {
            // The wait holds at most kMaxLine plus one stamp of bytes, so output without line ends
            // can't grow the buffer without bound.
            if (lineEnd == std::string_view::npos && !bAtEnd &&
                buffer.size() <= at + kMaxLine + kLongestStamp) {
                // The line goes on in bytes still to come.
                m_strBuffer.erase(0, at);
                return;
            }
            // Text longer than kMaxLine is output: this stamp is skipped, and later stamps on the
            // same line can still be taken.
            if (lineLimit > at + kMaxLine) {
                pos = at + 1;
                continue;
            }
            end = lineLimit;
        }
        std::string_view line = buffer.substr(at + stamp, end - at - stamp);
        // A CRLF line end leaves a CR, which would otherwise become part of a script name or a
        // target.
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        Take(line);
        pos = end;
    }
}

void LogScanner::Take(std::string_view line) {
    // Each load line replaces the earlier load, so once the whole log has been read m_load is the
    // last load.
    if (line.starts_with(kLoadInto)) {
        m_load = LoggedLoad();
        m_load->m_strTarget = line.substr(kLoadInto.size());
        return;
    }
    if (!m_load)
        return;
    if (line.starts_with(kScript)) {
        const std::size_t of = line.find(kOf);
        const std::size_t starts = line.find(kStarts);
        // A script line that is malformed is ignored, leaving the load unchanged.
        if (of == std::string_view::npos || starts == std::string_view::npos || starts < of)
            return;
        const auto position = Number(line.substr(kScript.size(), of - kScript.size()));
        const auto listed = Number(line.substr(of + kOf.size(), starts - of - kOf.size()));
        // The log counts from 1; rejecting 0 and positions past the length keeps m_nLastStarted
        // below m_nListed for every script line taken.
        if (!position || !listed || *position == 0 || *position > *listed)
            return;
        m_load->m_nLastStarted = *position - 1;
        m_load->m_nListed = *listed;
        m_load->m_strLastStarted = line.substr(starts + kStarts.size());
        // A later script started, so an end line seen before it no longer applies.
        m_load->m_end = LoggedLoad::NONE;
    } else if (line.starts_with(kCompleted)) {
        m_load->m_end = LoggedLoad::COMPLETED;
    } else if (line.starts_with(kUserAfter)) {
        m_load->m_end = LoggedLoad::AFTER_SCRIPT;
    } else if (line.starts_with(kStoppedBy)) {
        m_load->m_end =
            StoppedBeforeScript(line) ? LoggedLoad::BEFORE_SCRIPT : LoggedLoad::IN_SCRIPT;
    }
}

std::optional<LoggedLoad> LastLoggedLoad(std::string_view log) {
    LogScanner scanner;
    scanner.Feed(log);
    return scanner.Finish();
}

std::optional<LoggedLoad> ReadLoggedLoad(const std::string& strPath) {
    if (common::FileKindAt(strPath) != common::FileKind::Regular)
        return std::nullopt;
    std::ifstream in(common::NativeFilePath(strPath), std::ios::binary);
    if (!in)
        return std::nullopt;
    LogScanner scanner;
    // One reused 1 MiB buffer; the last read may be short, and gcount gives its length.
    std::string chunk(1 << 20, '\0');
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        scanner.Feed(std::string_view(chunk.data(), static_cast<std::size_t>(in.gcount())));
    }
    return scanner.Finish();
}

std::optional<std::size_t> FindScript(const std::vector<std::string>& scripts,
                                      const std::string& strName, const std::string& strScriptDir,
                                      const FolderReader& folders) {
    // The first listed script that equals the name as given, the path FindIgnoringCase found for
    // it, or whose short name equals it, is the one chosen.
    const std::string found = FindIgnoringCase(strScriptDir, strName, folders);
    for (std::size_t i = 0; i < scripts.size(); ++i) {
        if (scripts[i] == strName || scripts[i] == found ||
            ScriptShortName(scripts[i], strScriptDir) == strName)
            return i;
    }
    return std::nullopt;
}

} // namespace plusrun
