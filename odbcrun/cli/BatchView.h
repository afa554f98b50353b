#pragma once

#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/core/run/BatchReport.h"
#include "odbcrun/core/run/RunView.h"

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <mutex>
#include <ostream>
#include <string>
#include <thread>

namespace odbcrun {

// The run view of the batch mode. Each entry's row becomes one line on out once it is
// final: "File not found: '<entry>'", "Invalid entry: ...", "Not a regular file: <entry>
// (...)", "<entry>: <n> batches done, <m> failed", "Could not open: <entry>" (with its
// counts when some of it ran), "<entry> (stopped): ..." or "<entry> (connection lost): ..."
// for the entry a stop cut short, "Not run: <entry>". Message boxes go to err as "caption:
// text", and so does a line for each failed statement. Progress goes to err: redrawn in
// place on a terminal, with a rate and the time left, otherwise one line whenever the
// whole-run value moves. Once out can't be written (a reader that went away, as `| head`
// does) it asks the run to stop after the statement in progress.
class BatchView : public RunView, public BatchReport {
public:
    using Clock = std::function<std::chrono::steady_clock::time_point()>;

    // runState, when given, is where a closed output requests the stop.
    BatchView(std::ostream& out, std::ostream& err, bool errIsTerminal,
              BatchOptions::Verbosity verbosity = BatchOptions::VERBOSITY_NORMAL,
              std::atomic<int>* runState = nullptr, Clock clock = std::chrono::steady_clock::now);

    void RunStarted() override;
    void RunFinished() override;
    void DeleteAllRows() override;
    void InsertRow(int row, const std::u16string& message) override;
    void SetRow(int row, const std::u16string& message, const std::u16string& done,
                const std::u16string& errors) override;
    void EntryRunsHere(int row) override;
    void SetFileProgress(int percent) override;
    void SetTotalProgress(int percent) override;
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override;
    // Never asked while errors are ignored, which the batch mode always does; should it
    // be, the statement is given up and errors stay ignored.
    StatementErrorAnswer AskStatementError(std::u16string& statement,
                                           const std::u16string& errorMessage) override;

    // A batch went to the server; counted for the rate.
    void BatchSent() override {
        const std::lock_guard<std::recursive_mutex> lock(m_lock);
        ++m_nBatches;
    }
    // A batch failed: unless quiet, "odbcrun: <entry>: <its first line>: <the server's
    // first line>" on err, and when verbose the whole batch after it.
    void BatchFailed(const std::u16string& statement, const std::u16string& error) override;

    // The row inserted last, which is the entry running now; -1 before the first. Read from
    // any thread.
    int LastRow() const { return m_nLastRow; }
    // Some output could not be written.
    bool OutputLost() const { return m_bOutputLost; }

private:
    void PrintLine(const std::string& line);
    void ClearProgress();
    void DrawProgress();

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_bErrIsTerminal;
    BatchOptions::Verbosity m_verbosity;
    std::atomic<int>* m_pRunState;
    Clock m_clock;
    std::chrono::steady_clock::time_point m_start;
    long long m_nBatches = 0;
    int m_nFilePercent = 0;
    int m_nTotalPercent = 0;
    bool m_bProgressShown = false;
    bool m_bOutputLost = false;
    std::string m_strEntry; // the entry running now
    // With entries loading at the same time: the entry of each running row, and the
    // entry each thread runs, whose failures it tells.
    std::map<int, std::string> m_rowEntries;
    std::map<std::thread::id, std::string> m_threadEntries;
    std::atomic<int> m_nLastRow{-1};
    // Connections loading at the same time tell of their batches at once: one line at a time.
    std::recursive_mutex m_lock;
};

} // namespace odbcrun
