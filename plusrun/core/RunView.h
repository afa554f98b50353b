#pragma once

#include <string>
#include <string_view>

namespace plusrun {

// What SQL*Plus runs and the script run show: the rows of the diagnostics list, the
// progress bar and the progress text beside it. The wizard's diagnostics page and the batch
// mode's printer implement it.
//
// Threading: every operation is called on the thread that runs SQL*Plus at that moment,
// one call at a time and in order: in the wizard a worker during the connection test and the
// script run, the user-interface thread for the end rows; in the batch mode its one thread. An
// implementation that hands calls over to its user-interface thread must keep their order (rows
// never overtake each other or the progress) and must call directly when it is already on that
// thread: a blocking call from a thread to itself never returns. Rows may be queued and shown a few
// at a time, as long as every other call first shows the rows queued before it; a script
// can print millions of lines.
class RunView {
public:
    virtual ~RunView() = default;

    // Appends one row at the end of the diagnostics list. The text is only valid during
    // the call.
    virtual void AddRow(std::string_view text) = 0;

    // The progress bar: its range 0 to nMaximum with a step of one, shown or hidden, and
    // advanced by one step.
    virtual void SetProgressRange(int nMaximum) = 0;
    virtual void ShowProgress(bool bShown) = 0;
    virtual void StepProgress() = 0;

    // The progress text, "Common progress (%d/%d)".
    virtual void SetProgressText(const std::string& strText) = 0;

    // Scrolls the diagnostics list to its last row.
    virtual void ScrollToEnd() = 0;
};

} // namespace plusrun
