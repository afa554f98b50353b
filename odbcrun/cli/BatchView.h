#pragma once

#include "odbcrun/core/RunView.h"

#include <atomic>
#include <ostream>
#include <string>

namespace odbcrun {

// The run view of the batch mode. Each entry's row becomes one line on out once it is
// final: "File not found: '<entry>'", "Invalid entry: ...", "Not a regular file: <entry>
// (...)", "<entry>: <done> done, <errors> errors", "Could not
// open: <entry>" (with its counts when some of it ran), "<entry> (stopped): ..." or
// "<entry> (connection lost): ..." for the entry a stop cut short, "Not run: <entry>". Message
// boxes go to err as "caption: text". Progress goes to err: redrawn in place on a
// terminal, otherwise one line whenever the whole-run value moves.
class BatchView : public RunView {
public:
    BatchView(std::ostream& out, std::ostream& err, bool errIsTerminal);

    void RunStarted() override;
    void RunFinished() override;
    void DeleteAllRows() override;
    void InsertRow(int row, const std::u16string& message) override;
    void SetRow(int row, const std::u16string& message, const std::u16string& done,
                const std::u16string& errors) override;
    void SetFileProgress(int percent) override;
    void SetTotalProgress(int percent) override;
    Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                      Buttons buttons) override;
    // Never asked while errors are ignored, which the batch mode always does; should it
    // be, the statement is given up and errors stay ignored.
    StatementErrorAnswer AskStatementError(std::u16string& statement,
                                           const std::u16string& errorMessage) override;

    // The row inserted last, which is the entry running now; -1 before the first. Read from
    // any thread.
    int LastRow() const { return m_nLastRow; }

private:
    void PrintLine(const std::string& line);
    void ClearProgress();
    void DrawProgress();

    std::ostream& m_out;
    std::ostream& m_err;
    bool m_bErrIsTerminal;
    int m_nFilePercent = 0;
    int m_nTotalPercent = 0;
    bool m_bProgressShown = false;
    std::atomic<int> m_nLastRow{-1};
};

} // namespace odbcrun
