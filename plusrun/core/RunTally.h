#pragma once

#include <string>
#include <vector>

namespace plusrun {

// What became of one script that SQL*Plus ran.
struct ScriptTally {
    std::string m_strScript;
    // Its RunResult: RUN_OK for a script that ran to its end, anything else for one that
    // stopped the run (a recognised error, not opened, not started, ended by a signal).
    int m_nResult = 0;
    // Its output's error lines that didn't stop it (RunReport).
    int m_nErrorLines = 0;
};

// One line that says how a run of nScripts scripts went, the scripts named relative to the
// scripts folder: "3 scripts", "3 scripts, 2 error lines in data_emp.sql", "1 of 4 scripts,
// stopped by ORA-01031 in s2.sql" or, when the run ended early with no failed script,
// "2 of 5 scripts, stopped by <strStopper>". tallies holds the scripts that ran, in order.
std::string RunSummary(const std::vector<ScriptTally>& tallies, std::size_t nScripts,
                       const std::string& strScriptDir, const std::string& strStopper);

// Scripts that ran to their end.
std::size_t ScriptsDone(const std::vector<ScriptTally>& tallies);
// Error lines of all scripts.
int ErrorLinesOf(const std::vector<ScriptTally>& tallies);

} // namespace plusrun
