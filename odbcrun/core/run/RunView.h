#pragma once

#include <string>

namespace odbcrun {

// What a run shows: the diagnostics rows, the two progress values, message boxes, and the
// question asked when a statement fails. The wizard's progress page and the batch mode's
// printer implement it.
//
// Threading: the run calls it from the thread it runs on and, while data entries load at
// the same time, from the thread of each connection loading one; every call passes through
// one lock (SerializedView), so the view gets one call at a time and never two at once.
// Each call returns only when the view has handled it (the wizard makes a blocking call
// onto its user-interface thread), so what the run shows next never overtakes what it
// showed before, and an answer is the user's answer.
class RunView {
public:
    // Icons and button sets of a message box, and its answers.
    enum Icon { ICON_NONE, ICON_INFORMATION, ICON_WARNING, ICON_STOP };
    enum Buttons { BUTTONS_OK, BUTTONS_OK_CANCEL, BUTTONS_YES_NO };
    enum Answer { ANSWER_OK = 1, ANSWER_CANCEL = 2, ANSWER_YES = 6, ANSWER_NO = 7 };

    // What the user did in the statement error dialog: rerun the (possibly edited)
    // statement or give it up; and the state of its "Do not show this window again"
    // check box, which becomes the run's ignore-errors flag whichever way it closed.
    struct StatementErrorAnswer {
        bool m_bRerun = false;
        bool m_bIgnoreErrors = false;
    };

    virtual ~RunView() = default;

    // The run begins and ends. The wizard locks its navigation for the whole of its busy
    // work itself, so its view does nothing here; the batch mode ends its progress line.
    virtual void RunStarted() = 0;
    virtual void RunFinished() = 0;

    // The diagnostics list: columns "Message", "Done", "Errors".
    virtual void DeleteAllRows() = 0;
    // Inserts row `row` with its first column; the other two stay empty.
    virtual void InsertRow(int row, const std::u16string& message) = 0;
    // Sets the columns of an existing row.
    virtual void SetRow(int row, const std::u16string& message, const std::u16string& done,
                        const std::u16string& errors) = 0;

    // A batch is sent to the server; and one that failed, with the server's answer, for the
    // entry of row `row` (a failed commit's statement is "COMMIT"). The batch mode tells of
    // them; the wizard shows failures in its question and its log.
    virtual void BatchSent() {}
    virtual void BatchFailed(int row, const std::u16string& statement,
                             const std::u16string& error) {
        (void)row, (void)statement, (void)error;
    }

    // "Current file" and "Whole database", each 0 to 100.
    virtual void SetFileProgress(int percent) = 0;
    virtual void SetTotalProgress(int percent) = 0;

    // A message box owned by the progress page; returns the button pressed.
    virtual Answer MessageBox(const std::u16string& text, const std::u16string& caption, Icon icon,
                              Buttons buttons) = 0;

    // A statement failed with errorMessage: rerun it with this text, or give up? The view
    // may replace the statement with the user's edit; it does so only when it answers
    // rerun.
    virtual StatementErrorAnswer AskStatementError(std::u16string& statement,
                                                   const std::u16string& errorMessage) = 0;
};

} // namespace odbcrun
