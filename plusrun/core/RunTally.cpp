/*
 * Builds the one-line run summary from the per-script tallies. It counts the finished scripts,
 * names what stopped the run, and lists each script's error lines, with script paths shortened
 * relative to the scripts folder.
 */
#include "plusrun/core/RunTally.h"

#include "plusrun/core/RunResult.h"

namespace plusrun {

namespace {

// This is a plain prefix test, not a path comparison. With folder "/s/", the script "/s/a.sql"
// becomes "a.sql", while a script outside the folder keeps its full path.
std::string ShortName(const std::string& strScript, const std::string& strScriptDir) {
    if (!strScriptDir.empty() && strScript.starts_with(strScriptDir))
        return strScript.substr(strScriptDir.size());
    return strScript;
}

} // namespace

std::size_t ScriptsDone(const std::vector<ScriptTally>& tallies) {
    std::size_t done = 0;
    for (const ScriptTally& tally : tallies)
        done += tally.m_nResult == RUN_OK ? 1 : 0;
    return done;
}

int ErrorLinesOf(const std::vector<ScriptTally>& tallies) {
    int lines = 0;
    for (const ScriptTally& tally : tallies)
        lines += tally.m_nErrorLines;
    return lines;
}

std::string RunSummary(const std::vector<ScriptTally>& tallies, std::size_t nScripts,
                       const std::string& strScriptDir, const std::string& strStopper) {
    const std::size_t done = ScriptsDone(tallies);
    std::string summary =
        done == nScripts ? std::to_string(nScripts) + " scripts"
                         : std::to_string(done) + " of " + std::to_string(nScripts) + " scripts";
    // Only the last tally's result is checked for the cause. When that script ran to its end but
    // fewer scripts finished than were listed, e.g. 2 of 5, the caller's strStopper is named
    // instead.
    if (!tallies.empty() && tallies.back().m_nResult != RUN_OK) {
        summary += ", stopped by " + StopCause(tallies.back().m_nResult) + " in " +
                   ShortName(tallies.back().m_strScript, strScriptDir);
    } else if (done < nScripts) {
        summary += ", stopped by " + strStopper;
    }
    for (const ScriptTally& tally : tallies) {
        if (tally.m_nErrorLines > 0) {
            summary += ", " + std::to_string(tally.m_nErrorLines) +
                       (tally.m_nErrorLines == 1 ? " error line in " : " error lines in ") +
                       ShortName(tally.m_strScript, strScriptDir);
        }
    }
    return summary;
}

} // namespace plusrun
