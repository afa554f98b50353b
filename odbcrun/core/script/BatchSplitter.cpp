#include "odbcrun/core/script/BatchSplitter.h"

#include <algorithm>
#include <cstring>

namespace odbcrun {

namespace {

constexpr size_t kBatchReserve = 100000;

// Views with their lengths known when compiling: a line is compared with them per line.
constexpr std::u16string_view kGo = u"go";
constexpr std::u16string_view kStartMarker = u"begin transaction --script start";
constexpr std::u16string_view kStopMarker = u"commit transaction --script stop";
constexpr std::u16string_view kLineEnd = u"\r\n";

char16_t AsciiLower(char16_t c) {
    return c >= u'A' && c <= u'Z' ? c + (u'a' - u'A') : c;
}

// lower is all lower case; only A to Z fold, as the C library's wide compare does.
bool EqualsNoCase(std::u16string_view text, std::u16string_view lower) {
    if (text.size() != lower.size()) {
        return false;
    }
    for (size_t i = 0; i < text.size(); ++i) {
        if (AsciiLower(text[i]) != lower[i]) {
            return false;
        }
    }
    return true;
}

bool IsLineBlank(char16_t c) {
    return c == u' ' || c == u'\r' || c == u'\n';
}
bool IsBatchBlank(char16_t c) {
    return IsLineBlank(c) || c == u'\t';
}

// memchr finds candidate bytes far faster than a loop over code units; a hit counts only
// where it is a whole line-feed unit.
const char16_t* FindLineFeed(const char16_t* begin, const char16_t* end) {
    const auto* bytes = reinterpret_cast<const unsigned char*>(begin);
    const auto* last = reinterpret_cast<const unsigned char*>(end);
    while (bytes < last) {
        const auto* hit = static_cast<const unsigned char*>(std::memchr(bytes, '\n', last - bytes));
        if (!hit) {
            return nullptr;
        }
        const char16_t* unit = begin + (hit - reinterpret_cast<const unsigned char*>(begin)) / 2;
        if (*unit == u'\n') {
            return unit;
        }
        bytes = hit + 1;
    }
    return nullptr;
}

} // namespace

BatchSplitter::BatchSplitter(ScriptSteps& steps, const std::u16string& scriptPath,
                             const std::atomic<int>& runState, const ProgressMeter& meter)
    : m_steps(steps), m_scriptPath(scriptPath), m_runState(runState), m_meter(meter) {
    m_batch.reserve(kBatchReserve);
}

bool BatchSplitter::Scan(std::u16string_view text) {
    const char16_t* next = text.data();
    const char16_t* const end = next + text.size();
    // One pass per line, and at least one per progress interval inside a long line: each
    // pass first looks for a stop request.
    while (next < end) {
        if (m_runState.load(std::memory_order_relaxed) > 0) {
            m_batch.clear();
            m_lineStart = 0;
            return false;
        }
        const uint64_t toProgress = m_nextProgress - m_scanned;
        const char16_t* limit =
            static_cast<uint64_t>(end - next) > toProgress ? next + toProgress : end;
        const char16_t* lineFeed = FindLineFeed(next, limit);
        const char16_t* stop = lineFeed ? lineFeed : limit;
        m_batch.append(next, stop - next);
        if (lineFeed) {
            ++stop;
        }
        m_scanned += stop - next;
        next = stop;
        if (lineFeed) {
            EndLine();
        }
        if (m_scanned == m_nextProgress) {
            // A batch that ended at this very unit has told it already.
            if (m_scanned != m_reportedAt)
                Report(m_meter.PercentAt(m_scanned));
            m_nextProgress += kProgressInterval;
        }
    }
    return true;
}

void BatchSplitter::Finish() {
    if (m_batch.size() > m_lineStart) {
        EndLine();
    }
    m_steps.EndsAt(m_scanned);
    TrimBatch();
    if (!m_batch.empty() && !EqualsNoCase(m_batch, kGo)) {
        m_steps.Execute(m_batch, &m_scriptPath);
    }
    m_batch.clear();
    m_lineStart = 0;
    m_steps.Commit();
}

void BatchSplitter::EndLine() {
    size_t end = m_batch.size();
    while (end > m_lineStart && IsLineBlank(m_batch[end - 1])) {
        --end;
    }
    m_batch.resize(end);
    const std::u16string_view line(m_batch.data() + m_lineStart, end - m_lineStart);
    if (EqualsNoCase(line, kGo)) {
        m_batch.resize(m_lineStart);
        EndBatch();
    } else {
        // The transaction markers never reach the server: the run commits by itself.
        if (EqualsNoCase(line, kStartMarker) || EqualsNoCase(line, kStopMarker)) {
            m_batch.resize(m_lineStart);
        }
        m_batch.append(kLineEnd);
    }
    m_lineStart = m_batch.size();
}

void BatchSplitter::EndBatch() {
    m_steps.EndsAt(m_scanned);
    TrimBatch();
    if (!m_batch.empty()) {
        m_steps.Execute(m_batch, &m_scriptPath);
        m_batch.clear();
    }
    m_steps.Commit();
    // A script of many short batches moves its bar batch by batch, not only every
    // kProgressInterval units.
    const int percent = m_meter.PercentAt(m_scanned);
    if (percent != m_nReported)
        Report(percent);
}

void BatchSplitter::Report(int percent) {
    m_steps.Progress(percent);
    m_nReported = percent;
    m_reportedAt = m_scanned;
}

void BatchSplitter::TrimBatch() {
    size_t end = m_batch.size();
    while (end > 0 && IsBatchBlank(m_batch[end - 1])) {
        --end;
    }
    m_batch.resize(end);
}

} // namespace odbcrun
