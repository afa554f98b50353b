/*
 * Turns the run's callbacks into terminal text: rows that are final become lines on out through
 * PrintLine, while failed batches, message boxes and progress go to err. Every write first calls
 * ClearProgress, so a line never lands after a half-drawn progress line. InsertRow records each
 * running row's entry in m_rowEntries, and BatchFailed reads it back to name the entry. RunStarted
 * resets the clock and the batch count behind the progress rate. A failed write to out marks the
 * output lost and asks the run to stop through the shared run state.
 */
#include "odbcrun/cli/BatchView.h"

#include "odbcrun/cli/BatchText.h"
#include "odbcrun/core/run/ExecutionRun.h"
#include "odbcrun/core/text/TextCodec.h"

namespace odbcrun {

namespace {

// A running entry's row reads the entry followed by "...".
constexpr std::u16string_view kRunning = u"...";

// Reads the leading decimal digits and stops at the first other character, so u"12" gives 12, u"3
// of 4" gives 3, and an empty string gives 0.
long long Number(const std::u16string& digits) {
    long long n = 0;
    for (const char16_t c : digits) {
        if (c < u'0' || c > u'9')
            break;
        n = n * 10 + (c - u'0');
    }
    return n;
}

} // namespace

BatchView::BatchView(std::ostream& out, std::ostream& err, bool errIsTerminal,
                     BatchOptions::Verbosity verbosity, std::atomic<int>* runState, Clock clock)
    : m_out(out), m_err(err), m_bErrIsTerminal(errIsTerminal), m_verbosity(verbosity),
      m_pRunState(runState), m_clock(std::move(clock)), m_start(m_clock()) {}

void BatchView::RunStarted() {
    m_start = m_clock();
    m_nBatches = 0;
}

void BatchView::RunFinished() {
    ClearProgress();
}

void BatchView::DeleteAllRows() {}

void BatchView::InsertRow(int row, const std::u16string& message) {
    // Recorded before any filtering, so every inserted row counts as the current one, including
    // rows printed at once.
    m_nLastRow = row;
    // A running entry's row ("<entry>...") is printed once it is final.
    if (message.starts_with(u"File not found: ") || message.starts_with(u"Not run: ") ||
        message.starts_with(u"Invalid entry: ") || message.starts_with(u"Not a regular file: ") ||
        message.starts_with(u"Already loaded: ")) {
        // These rows are already final when inserted, so they are printed at once and never
        // stored.
        PrintLine(ToUtf8(message));
    } else if (message.ends_with(kRunning)) {
        // Keeps only the entry: u"a.sql..." is stored as "a.sql", which BatchFailed later prints
        // for this row. Rows matching neither case print nothing here.
        m_rowEntries[row] = ToUtf8(message.substr(0, message.size() - kRunning.size()));
    }
}

void BatchView::SetRow(int, const std::u16string& message, const std::u16string& done,
                       const std::u16string& errors) {
    // A row with no counts, such as a stopped or not-run entry, prints its message unchanged.
    // Otherwise done u"3" and errors u"1" become EntryCountsLine(message, 3, 1).
    if (done.empty() && errors.empty()) {
        PrintLine(ToUtf8(message));
    } else {
        PrintLine(EntryCountsLine(ToUtf8(message), Number(done), Number(errors)));
    }
}

void BatchView::SetFileProgress(int percent) {
    const bool moved = percent != m_nFilePercent;
    // Stored even when nothing is drawn, so the next redraw triggered by the total shows the
    // current file value.
    m_nFilePercent = percent;
    if (m_bErrIsTerminal && moved) {
        DrawProgress();
    }
}

void BatchView::SetTotalProgress(int percent) {
    if (percent == m_nTotalPercent) {
        return;
    }
    m_nTotalPercent = percent;
    if (m_bErrIsTerminal) {
        DrawProgress();
    } else {
        // Without a terminal, each change of the whole-run value becomes its own line, such as
        // "progress: 40%". File progress is never printed this way.
        m_err << "progress: " << percent << "%\n" << std::flush;
    }
}

RunView::Answer BatchView::MessageBox(const std::u16string& text, const std::u16string& caption,
                                      Icon, Buttons) {
    // Cleared first so the message starts on a fresh line. The answer is OK whatever the buttons.
    ClearProgress();
    m_err << ToUtf8(caption) << ": " << ToUtf8(text) << "\n" << std::flush;
    return ANSWER_OK;
}

RunView::StatementErrorAnswer BatchView::AskStatementError(std::u16string&, const std::u16string&) {
    return {false, true};
}

void BatchView::BatchFailed(int row, const std::u16string& statement, const std::u16string& error) {
    if (m_verbosity == BatchOptions::VERBOSITY_QUIET)
        return;
    ClearProgress();
    // A row never inserted with "..." has no entry, and the line then starts "odbcrun: : ".
    const auto entry = m_rowEntries.find(row);
    m_err << "odbcrun: " << (entry != m_rowEntries.end() ? entry->second : std::string()) << ": "
          << FirstLine(statement) << ": " << FirstLine(error, std::u16string::npos) << "\n";
    // Adds a line end only when the statement lacks one, so the next message starts on its own
    // line.
    if (m_verbosity == BatchOptions::VERBOSITY_VERBOSE)
        m_err << ToUtf8(statement) << (statement.ends_with(u'\n') ? "" : "\n");
    m_err << std::flush;
}

void BatchView::PrintLine(const std::string& line) {
    ClearProgress();
    // After the first failed write, every later line is dropped instead of being written again.
    if (m_bOutputLost)
        return;
    m_out << line << "\n" << std::flush;
    // Checked after the flush, so a write that only fails on flushing also counts as lost output.
    if (m_out.good())
        return;
    m_bOutputLost = true;
    // A stop already under way keeps its own reason.
    int running = RUN_STATE_RUNNING;
    if (m_pRunState)
        m_pRunState->compare_exchange_strong(running, RUN_STATE_STOP);
}

void BatchView::ClearProgress() {
    if (m_bProgressShown) {
        // "\r" returns to the line start and ESC[K erases to its end, which removes the progress
        // text without scrolling.
        m_err << "\r\033[K" << std::flush;
        m_bProgressShown = false;
    }
}

void BatchView::DrawProgress() {
    // Measured from m_start, which RunStarted resets, so the rate covers only the current run.
    const auto elapsed = std::chrono::duration_cast<std::chrono::milliseconds>(m_clock() - m_start);
    m_err << "\r\033[K" << ProgressLine(m_nFilePercent, m_nTotalPercent, m_nBatches, elapsed)
          << std::flush;
    m_bProgressShown = true;
}

} // namespace odbcrun
