/*
 * Builds the summary of a run's end from its per-script tallies: one status line, chosen by the
 * last tally's result and by how many listed scripts remain, then a "Not run: " line for each
 * remaining script. ErrorLinesClause appends the count of Oracle error lines that didn't stop the
 * run to whichever status line is chosen. RunEndLogText joins the lines for the session log.
 */
#include "plusrun/core/RunEnd.h"

#include "plusrun/core/RunResult.h"

namespace plusrun {

namespace {

// Example: Count(1, " script ran", " scripts ran") gives "1 script ran"; 0 takes the plural.
std::string Count(std::size_t n, const char* one, const char* many) {
    return std::to_string(n) + (n == 1 ? one : many);
}

// ", 3 Oracle error lines in s2.sql" or ", 3 Oracle error lines: 2 in s2.sql, 1 in s4.sql";
// empty when there were none.
std::string ErrorLinesClause(const std::vector<ScriptTally>& tallies,
                             const std::string& strScriptDir) {
    std::vector<const ScriptTally*> withErrors;
    for (const ScriptTally& tally : tallies)
        if (tally.m_nErrorLines > 0)
            withErrors.push_back(&tally);
    if (withErrors.empty())
        return std::string();
    const auto total = static_cast<std::size_t>(ErrorLinesOf(tallies));
    std::string clause = ", " + Count(total, " Oracle error line", " Oracle error lines");
    // A single script with errors is named directly; several get a breakdown per script after a
    // colon.
    if (withErrors.size() == 1)
        return clause + " in " + ScriptShortName(withErrors.front()->m_strScript, strScriptDir);
    for (std::size_t i = 0; i < withErrors.size(); ++i)
        clause += (i == 0 ? ": " : ", ") + std::to_string(withErrors[i]->m_nErrorLines) + " in " +
                  ScriptShortName(withErrors[i]->m_strScript, strScriptDir);
    return clause;
}

} // namespace

std::string ScriptShortName(const std::string& strScript, const std::string& strScriptDir) {
    // Example: dir "/s/" and script "/s/a.sql" give "a.sql"; the size test keeps the folder itself
    // from becoming an empty name.
    if (!strScriptDir.empty() && strScript.size() > strScriptDir.size() &&
        strScript.starts_with(strScriptDir))
        return strScript.substr(strScriptDir.size());
    return strScript;
}

std::vector<std::string> RunEndLines(const std::vector<ScriptTally>& tallies,
                                     const std::vector<std::string>& scripts, std::size_t nFirst,
                                     const std::string& strScriptDir) {
    // nEnd is the index after the last script that ran. Example: 5 scripts, nFirst 1 and 2 tallies
    // give nEnd 3 and 2 scripts not run.
    const std::size_t nEnd = std::min(scripts.size(), nFirst + tallies.size());
    const std::size_t nNotRun = scripts.size() - nEnd;
    const std::string notRun = ": " + Count(nNotRun, " script not run", " scripts not run");
    const std::string errors = ErrorLinesClause(tallies, strScriptDir);

    std::vector<std::string> lines;
    // A failed last script takes precedence; only when none failed does an unfinished list mean a
    // stop by the user.
    if (!tallies.empty() && tallies.back().m_nResult != RUN_OK) {
        lines.push_back("Stopped by " + StopCause(tallies.back().m_nResult) + " in " +
                        ScriptShortName(tallies.back().m_strScript, strScriptDir) + notRun +
                        errors);
    } else if (nNotRun > 0) {
        // With no tallies the user stopped before any script ran, so the "after" part is left out.
        lines.push_back("Stopped by the user" +
                        (tallies.empty() ? std::string()
                                         : " after " + ScriptShortName(tallies.back().m_strScript,
                                                                       strScriptDir)) +
                        notRun + errors);
    } else {
        lines.push_back("Completed: " + Count(tallies.size(), " script ran", " scripts ran") +
                        errors);
    }
    for (std::size_t i = nEnd; i < scripts.size(); ++i)
        lines.push_back(kNotRunPrefix + ScriptShortName(scripts[i], strScriptDir));
    return lines;
}

std::string RunEndLogText(const std::vector<std::string>& lines) {
    std::string text;
    for (const std::string& line : lines)
        text += line + "\n";
    return text;
}

} // namespace plusrun
