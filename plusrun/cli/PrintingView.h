#pragma once

#include "plusrun/core/RunView.h"

#include <ostream>

// The batch mode's view: each diagnostics row and each progress text is one line of
// output; the progress bar has no picture here. Output is flushed after each script.
class PrintingView : public RunView {
public:
    explicit PrintingView(std::ostream& out) : m_out(out) {}

    void AddRow(std::string_view text) override;
    void SetProgressRange(int) override {}
    void ShowProgress(bool) override {}
    void StepProgress() override {}
    void SetProgressText(const std::string& strText) override;
    void ScrollToEnd() override;

private:
    std::ostream& m_out;
};
