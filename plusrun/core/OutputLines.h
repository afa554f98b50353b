#pragma once

#include <string>
#include <string_view>

namespace plusrun {

class RunView;

// Turns a run's output, chunk by chunk as it is read, into rows of the diagnostics list:
// an empty row first, which separates this run's output from what stands above (only when
// there is output at all), then its lines. Lines are split at LF, one CR just before the LF
// is dropped, every tab becomes three spaces, NUL bytes are left out (the text after one
// is shown), empty lines are skipped, and the last line is shown even without a line end
// (the line that stopped a script is the one to see). Only an unfinished line is kept
// between chunks, and at most kLongestRow bytes of it: a longer line is shown in pieces, so
// output without line ends can't fill the memory. The lines that are Oracle errors which
// don't stop the run (IsErrorLine) are counted on the way.
class OutputRows {
public:
    explicit OutputRows(RunView& view) : m_view(view) {}

    void Add(std::string_view bytes);
    // Shows the last line when the output didn't end with a line end.
    void Finish();

    static constexpr std::size_t kLongestRow = 64 * 1024;

    int ErrorLines() const { return m_nErrorLines; }
    // The first line that denied the logon (DeniesLogon); empty when none did.
    const std::string& LogonDenied() const { return m_strLogonDenied; }

private:
    // Keeps bytes of an unfinished line, showing each full piece of it.
    void Hold(std::string_view bytes);
    // One line without its line end; bMayNeedCleaning is false when it is known to hold
    // neither tab nor NUL.
    void ShowLine(std::string_view line, bool bMayNeedCleaning);
    // Counts a line by its beginning, unless an earlier piece of it was counted already.
    void CountLine(std::string_view line);

    RunView& m_view;
    bool m_bStarted = false;
    std::string m_strUnfinished;
    // The unfinished line was begun as a piece of its own.
    bool m_bInPieces = false;
    int m_nErrorLines = 0;
    std::string m_strLogonDenied;
};

// Appends a whole non-empty transcript to the diagnostics list by the same rules.
void ShowOutputLines(RunView& view, std::string_view transcript);

} // namespace plusrun
