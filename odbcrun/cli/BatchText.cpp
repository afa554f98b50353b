/*
 * Builds the one-line texts the batch mode prints: the run's closing summary, each entry's counts,
 * a progress line with a rate and estimate, and a statement's first line cut to a length. Each
 * function is self-contained and returns UTF-8.
 */
#include "odbcrun/cli/BatchText.h"

#include "common/core/ElapsedText.h"
#include "odbcrun/core/text/TextCodec.h"

#include <cstdio>

namespace odbcrun {

namespace {

// RUN_END_COMPLETED breaks to the shared return, so any end not listed also reads "Completed".
std::string Opening(const RunTotals& totals, std::string_view stopper) {
    switch (totals.m_end) {
    case RUN_END_STOPPED_BY_USER:
        return "Stopped by " + std::string(stopper);
    case RUN_END_CONNECTION_LOST:
        return "Connection lost";
    case RUN_END_STOPPED_BY_ERROR:
        return "Stopped by error";
    case RUN_END_COMPLETED:
        break;
    }
    return "Completed";
}

} // namespace

// Counted(1, "batch", "batches") gives "1 batch"; 0 or 2 gives "0 batches" or "2 batches".
std::string Counted(long long n, std::string_view one, std::string_view many) {
    return std::to_string(n) + " " + std::string(n == 1 ? one : many);
}

std::string EntryCountsLine(const std::string& row, long long nDone, long long nFailed) {
    return row + ": " + Counted(nDone, "batch", "batches") + " done, " + std::to_string(nFailed) +
           " failed";
}

std::string RunEndLine(const RunTotals& totals, std::string_view stopper,
                       std::chrono::milliseconds elapsed) {
    std::string line = Opening(totals, stopper) + ": " +
                       Counted(totals.m_nDone, "batch", "batches") + " done, " +
                       std::to_string(totals.m_nErrors) + " failed, in " +
                       Counted(totals.Reached(), "entry", "entries");
    // The "not run" count is added only for a stopped run; the other counts only when above zero.
    if (totals.Stopped())
        line += "; " + std::to_string(totals.m_nNotRun) + " not run";
    if (totals.m_nNotFound > 0)
        line += "; " + std::to_string(totals.m_nNotFound) + " not found";
    if (totals.m_nInvalid > 0)
        line += "; " + std::to_string(totals.m_nInvalid) + " invalid";
    if (totals.m_nUnreadable > 0)
        line += "; " + std::to_string(totals.m_nUnreadable) + " could not be opened";
    return line + "; took " + common::ElapsedText(elapsed);
}

std::string ProgressLine(int filePercent, int totalPercent, long long nBatches,
                         std::chrono::milliseconds elapsed) {
    std::string line = "Current file " + std::to_string(filePercent) + "%, whole database " +
                       std::to_string(totalPercent) + "%";
    const long long ms = elapsed.count();
    // With no elapsed time there is no rate or estimate, so no division by zero.
    if (ms <= 0)
        return line;
    char rate[32];
    std::snprintf(rate, sizeof rate, "%.1f", static_cast<double>(nBatches) * 1000.0 / ms);
    line += ", " + std::string(rate) + " batches/s";
    if (totalPercent > 0 && totalPercent < 100) {
        // The time left scales the elapsed time by what remains: 30000 ms at 25% gives 30000 * 75
        // / 25 = 90000 ms.
        const long long left = ms * (100 - totalPercent) / totalPercent;
        line += ", about " + common::ElapsedText(std::chrono::milliseconds(left)) + " left";
    }
    return line;
}

std::string FirstLine(const std::u16string& text, std::size_t longest) {
    // Leading blanks and line breaks are skipped; a text of nothing else gives an empty string.
    const std::size_t start = text.find_first_not_of(u" \t\r\n");
    if (start == std::u16string::npos)
        return std::string();
    const std::size_t end = text.find_first_of(u"\r\n", start);
    std::u16string line = text.substr(start, end == std::u16string::npos ? end : end - start);
    // The line starts on a character that is no space or tab, so trimming never empties it.
    while (line.back() == u' ' || line.back() == u'\t')
        line.pop_back();
    // With longest 10, a 14-character line becomes its first 10 characters followed by "...".
    if (line.size() > longest)
        line = line.substr(0, longest) + u"...";
    return ToUtf8(line);
}

} // namespace odbcrun
