#include "plusrun/cli/PrintingView.h"

void PrintingView::AddRow(std::string_view text) {
    m_out << text << '\n';
}

void PrintingView::SetProgressText(const std::string& strText) {
    m_out << strText << '\n';
}

void PrintingView::ScrollToEnd() {
    m_out.flush();
}
