#pragma once

#include "ScriptStepLog.h"

#include <cstddef>
#include <string>
#include <string_view>

// The batch rules as they read, one code unit at a time and without any of the splitter's
// shortcuts: the oracle the splitter is compared with.
//
// A line is what came since the last line feed. At a line feed its trailing spaces, CRs and
// LFs go; a start or stop marker line becomes empty; a "go" line ends the batch (trailing
// blanks, CRs, LFs and tabs trimmed; Execute when something is left, then Commit); any
// other line joins the batch with CR LF. After every 10000th unit comes Progress(100 * k /
// L), unless a batch ended at that unit told it already; after a go line's Commit comes
// Progress(100 * k / L) when that differs from the last Progress. At the end a pending line is
// handled the same way, then the trimmed batch is executed unless empty or "go", then Commit. A
// stop before unit stopAt drops the pending line and batch and produces nothing more. Begin and End
// are not included.
class ReferenceSplitter {
public:
    static ScriptStepList Split(std::u16string_view text, size_t stopAt = std::u16string::npos) {
        ReferenceSplitter splitter;
        splitter.m_total = text.size();
        for (size_t k = 0; k < text.size(); ++k) {
            if (k == stopAt) {
                return splitter.m_steps;
            }
            splitter.m_scanned = k + 1;
            if (text[k] == u'\n') {
                splitter.EndLine();
            } else {
                splitter.m_line += text[k];
            }
            if ((k + 1) % 10000 == 0 && splitter.m_reportedAt != k + 1) {
                splitter.Report();
            }
        }
        if (!splitter.m_line.empty()) {
            splitter.EndLine();
        }
        splitter.TrimBatch();
        if (!splitter.m_batch.empty() && !EqualsFolded(splitter.m_batch, u"go")) {
            splitter.m_steps.push_back({ScriptStep::Execute, splitter.m_batch, 0});
        }
        splitter.m_steps.push_back({ScriptStep::Commit, {}, 0});
        return splitter.m_steps;
    }

    // Only A to Z fold.
    static bool EqualsFolded(std::u16string_view text, std::u16string_view lower) {
        if (text.size() != lower.size()) {
            return false;
        }
        for (size_t i = 0; i < text.size(); ++i) {
            const char16_t c = text[i];
            const char16_t folded = (c >= u'A' && c <= u'Z') ? c - u'A' + u'a' : c;
            if (folded != lower[i]) {
                return false;
            }
        }
        return true;
    }

private:
    void EndLine() {
        while (!m_line.empty() &&
               (m_line.back() == u' ' || m_line.back() == u'\r' || m_line.back() == u'\n')) {
            m_line.pop_back();
        }
        if (EqualsFolded(m_line, u"begin transaction --script start") ||
            EqualsFolded(m_line, u"commit transaction --script stop")) {
            m_line.clear();
        }
        if (EqualsFolded(m_line, u"go")) {
            TrimBatch();
            if (!m_batch.empty()) {
                m_steps.push_back({ScriptStep::Execute, m_batch, 0});
                m_batch.clear();
            }
            m_steps.push_back({ScriptStep::Commit, {}, 0});
            if (Percent() != m_lastPercent) {
                Report();
            }
        } else {
            m_batch += m_line;
            m_batch += u"\r\n";
        }
        m_line.clear();
    }

    void TrimBatch() {
        while (!m_batch.empty() && (m_batch.back() == u' ' || m_batch.back() == u'\r' ||
                                    m_batch.back() == u'\n' || m_batch.back() == u'\t')) {
            m_batch.pop_back();
        }
    }

    std::u16string m_line;
    std::u16string m_batch;
    ScriptStepList m_steps;

    int Percent() const {
        return m_scanned >= m_total ? 100 : static_cast<int>(100 * m_scanned / m_total);
    }
    void Report() {
        m_lastPercent = Percent();
        m_reportedAt = m_scanned;
        m_steps.push_back({ScriptStep::Progress, {}, m_lastPercent});
    }

    size_t m_total = 0;
    size_t m_scanned = 0;
    size_t m_reportedAt = 0;
    int m_lastPercent = -1;
};
