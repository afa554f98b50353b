#pragma once

#include "plusrun/core/RunView.h"

#include <string>
#include <vector>

// A RunView that records every call as one line of text, in order, and the rows on their
// own.
class RecordingView : public plusrun::RunView {
public:
    void AddRow(std::string_view text) override {
        m_rows.emplace_back(text);
        m_calls.push_back("row " + std::string(text));
    }
    void SetProgressRange(int nMaximum) override {
        m_calls.push_back("range " + std::to_string(nMaximum));
    }
    void ShowProgress(bool bShown) override { m_calls.push_back(bShown ? "show" : "hide"); }
    void StepProgress() override { m_calls.push_back("step"); }
    void SetProgressText(const std::string& strText) override {
        m_calls.push_back("text " + strText);
    }
    void ScrollToEnd() override { m_calls.push_back("scroll"); }

    std::vector<std::string> m_rows;
    std::vector<std::string> m_calls;
};
