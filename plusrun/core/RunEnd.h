#pragma once

#include "plusrun/core/RunTally.h"

#include <string>
#include <vector>

namespace plusrun {

// How a run ended, said in one line and then the names of the scripts that never ran, one
// a line ("Not run: s3.sql"), the scripts named relative to the scripts folder:
//   "Completed: 3 scripts ran", with ", 2 Oracle error lines in s2.sql" when error lines
//     that didn't stop the run appeared;
//   "Stopped by ORA-01031 in s2.sql: 2 scripts not run" (any stop cause of the runner:
//     SP2-0310, a signal ...);
//   "Stopped by the user after s2.sql: 2 scripts not run".
// tallies holds the scripts that ran, in order, starting with scripts[nFirst]; a run that
// ended before the end of the list without a failed script was stopped by the user. The
// wizard shows these lines at the end of its diagnostics list and writes them to the
// session log, where a later run finds where this one stopped.
std::vector<std::string> RunEndLines(const std::vector<ScriptTally>& tallies,
                                     const std::vector<std::string>& scripts, std::size_t nFirst,
                                     const std::string& strScriptDir);

// The lines as one session-log entry: each followed by a line end.
std::string RunEndLogText(const std::vector<std::string>& lines);

// A script's name relative to the scripts folder, or its whole path when it lies elsewhere.
std::string ScriptShortName(const std::string& strScript, const std::string& strScriptDir);

inline constexpr const char* kNotRunPrefix = "Not run: ";

} // namespace plusrun
