#pragma once

#include "plusrun/core/RunView.h"

#include <atomic>
#include <ostream>

namespace plusrun {

// The batch mode's view: each diagnostics row is one line of output, each progress text
// one line on err; the progress bar has no picture here. Output is flushed after each script. Once
// the output can't be written (a reader that went away, as `| head` does), it requests a
// stop: the script in progress runs to its end and the session log keeps all of it, but
// no further script starts.
class PrintingView : public RunView {
public:
    PrintingView(std::ostream& out, std::ostream& err, std::atomic<bool>& bStopRun)
        : m_out(out), m_err(err), m_bStopRun(bStopRun) {}

    void AddRow(std::string_view text) override;
    void SetProgressRange(int) override {}
    void ShowProgress(bool) override {}
    void StepProgress() override {}
    void SetProgressText(const std::string& strText) override;
    void ScrollToEnd() override;

    // Whether some output could not be written.
    bool OutputLost() const { return m_bOutputLost; }

private:
    void CheckOutput();

    std::ostream& m_out;
    std::ostream& m_err;
    std::atomic<bool>& m_bStopRun;
    bool m_bOutputLost = false;
};

} // namespace plusrun
