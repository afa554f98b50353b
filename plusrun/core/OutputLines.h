#pragma once

#include <functional>
#include <string>
#include <string_view>

class RunView;

// The transcript's lines as the diagnostics list shows them: split at LF, one CR just before
// the LF dropped, every tab turned into three spaces, empty lines skipped, and the last line
// kept even without a line end (the line that stopped a script is the one to see).
void ForEachOutputLine(std::string_view transcript,
                       const std::function<void(const std::string&)>& addLine);

// Appends a run's non-empty transcript to the diagnostics list: an empty row that separates
// it from what stands above, then its lines.
void ShowOutputLines(RunView& view, std::string_view transcript);
