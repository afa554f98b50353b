#pragma once

#include "plusrun/core/RunView.h"

class TemplateDialog;

// The diagnostics page as the view of SQL*Plus runs: rows go to its list 1001, progress to
// its bar 1005 and its text 1010. Callable from the run's worker: each call is carried out
// on the user-interface thread while the worker waits, so rows keep their order; on the
// user-interface thread it acts at once.
class DiagnosticsView : public RunView {
public:
    explicit DiagnosticsView(TemplateDialog& page) : m_page(page) {}

    void AddRow(std::string_view text) override;
    void SetProgressRange(int nMaximum) override;
    void ShowProgress(bool bShown) override;
    void StepProgress() override;
    void SetProgressText(const std::string& strText) override;
    void ScrollToEnd() override;

    // Deletes every row (before each connection test).
    void DeleteAllRows();

private:
    TemplateDialog& m_page;
};
