#include "odbcrun/cli/BatchView.h"

#include "odbcrun/core/TextCodec.h"

namespace odbcrun {

BatchView::BatchView(std::ostream& out, std::ostream& err, bool errIsTerminal)
    : m_out(out), m_err(err), m_bErrIsTerminal(errIsTerminal) {}

void BatchView::RunStarted() {}

void BatchView::RunFinished() {
    ClearProgress();
}

void BatchView::DeleteAllRows() {}

void BatchView::InsertRow(int row, const std::u16string& message) {
    m_nLastRow = row;
    // A running entry's row ("<entry>...") is printed once it is final.
    if (message.starts_with(u"File not found: ") || message.starts_with(u"Not run: ") ||
        message.starts_with(u"Invalid entry: ") || message.starts_with(u"Not a regular file: ") ||
        message.starts_with(u"Already loaded: ")) {
        PrintLine(ToUtf8(message));
    }
}

void BatchView::SetRow(int, const std::u16string& message, const std::u16string& done,
                       const std::u16string& errors) {
    if (done.empty() && errors.empty()) {
        PrintLine(ToUtf8(message));
    } else {
        PrintLine(ToUtf8(message) + ": " + ToUtf8(done) + " done, " + ToUtf8(errors) + " errors");
    }
}

void BatchView::SetFileProgress(int percent) {
    const bool moved = percent != m_nFilePercent;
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
        m_err << "progress: " << percent << "%\n" << std::flush;
    }
}

RunView::Answer BatchView::MessageBox(const std::u16string& text, const std::u16string& caption,
                                      Icon, Buttons) {
    ClearProgress();
    m_err << ToUtf8(caption) << ": " << ToUtf8(text) << "\n" << std::flush;
    return ANSWER_OK;
}

RunView::StatementErrorAnswer BatchView::AskStatementError(std::u16string&, const std::u16string&) {
    return {false, true};
}

void BatchView::PrintLine(const std::string& line) {
    ClearProgress();
    m_out << line << "\n" << std::flush;
}

void BatchView::ClearProgress() {
    if (m_bProgressShown) {
        m_err << "\r\033[K" << std::flush;
        m_bProgressShown = false;
    }
}

void BatchView::DrawProgress() {
    m_err << "\r\033[KCurrent file " << m_nFilePercent << "%, whole database " << m_nTotalPercent
          << "%" << std::flush;
    m_bProgressShown = true;
}

} // namespace odbcrun
