/*
 * Writes rows to the output stream and progress texts to err, and turns the first failed write or
 * flush into a lost-output mark and a stop request.
 */
#include "plusrun/cli/PrintingView.h"

namespace plusrun {

void PrintingView::AddRow(std::string_view text) {
    if (m_bOutputLost)
        return;
    m_out << text << '\n';
    CheckOutput();
}

void PrintingView::SetProgressText(const std::string& strText) {
    // Progress goes to err unchecked and flushed at once, so it still shows after the output is
    // lost.
    m_err << strText << '\n' << std::flush;
}

void PrintingView::ScrollToEnd() {
    if (m_bOutputLost)
        return;
    m_out.flush();
    CheckOutput();
}

void PrintingView::CheckOutput() {
    if (m_out.good())
        return;
    // The mark is never cleared, so every later row and flush is skipped.
    m_bOutputLost = true;
    m_bStopRun = true;
}

} // namespace plusrun
