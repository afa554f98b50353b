#pragma once

#include <string>
#include <string_view>

class RunView;

// Turns a run's output, chunk by chunk as it is read, into rows of the diagnostics list:
// an empty row first, which separates this run's output from what stands above (only when
// there is output at all), then its lines. Lines are split at LF, one CR just before the LF
// is dropped, every tab becomes three spaces, empty lines are skipped, and the last line is
// shown even without a line end (the line that stopped a script is the one to see). Only
// an unfinished line is kept between chunks.
class OutputRows {
public:
    explicit OutputRows(RunView& view) : m_view(view) {}

    void Add(std::string_view bytes);
    // Shows the last line when the output didn't end with a line end.
    void Finish();

private:
    // One line without its line end; bMayHoldTabs is false when it is known to hold none.
    void ShowLine(std::string_view line, bool bMayHoldTabs);

    RunView& m_view;
    bool m_bStarted = false;
    std::string m_strUnfinished;
};

// Appends a whole non-empty transcript to the diagnostics list by the same rules.
void ShowOutputLines(RunView& view, std::string_view transcript);
