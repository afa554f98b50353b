/*
 * Builds what starts SQL*Plus for one script in two forms, one Windows command string or an
 * argument vector with the password on standard input, and quotes an argument vector back into one
 * Windows string. Both builders choose among the typed logon, OS authentication with plus80 and OS
 * authentication with sqlplus by the same two tests, in the same order.
 */
#include "plusrun/core/CommandLine.h"

namespace plusrun {

std::string BuildCommandLine(const ClientFileNames& names, int nClientKind, bool bOsAuth,
                             const std::string& strOracleBin, const std::string& strUser,
                             const std::string& strPassword, const std::string& strDatabase,
                             const std::string& strScript) {
    const bool bPlus80 = nClientKind == CLIENT_PLUS80;
    // Any kind other than CLIENT_PLUS80, CLIENT_NONE included, selects the sqlplus executable
    // name.
    std::string line = strOracleBin + (bPlus80 ? names.m_strPlus80 : names.m_strSqlPlus) + ' ';
    if (!bOsAuth)
        line += strUser + '/' + strPassword + '@' + strDatabase;
    else if (bPlus80)
        line += "system/vintner@" + strDatabase;
    else
        line += "\"sys/qoz@" + strDatabase + " as sysdba\"";
    line += " \"@" + strScript + '"';
    return line;
}

SqlPlusCommand BuildSqlPlusCommand(const ClientFileNames& names, int nClientKind, bool bOsAuth,
                                   const std::string& strOracleBin, const std::string& strUser,
                                   const std::string& strPassword, const std::string& strDatabase,
                                   const std::string& strScript) {
    const bool bPlus80 = nClientKind == CLIENT_PLUS80;
    SqlPlusCommand command;
    std::string logon;
    std::string password;
    if (!bOsAuth) {
        logon = strUser + '@' + strDatabase;
        password = strPassword;
    } else if (bPlus80) {
        logon = "system@" + strDatabase;
        password = "vintner";
    } else {
        logon = "sys@" + strDatabase + " as sysdba";
        password = "qoz";
    }
    // The script becomes the single argument "@path", so a path with blanks stays whole without
    // quotes.
    command.m_args = {strOracleBin + (bPlus80 ? names.m_strPlus80 : names.m_strSqlPlus), logon,
                      '@' + strScript};
    command.m_strInput = password + '\n';
    command.m_strScript = strScript;
    return command;
}

std::string QuoteWindowsArguments(const std::vector<std::string>& args) {
    std::string line;
    for (const std::string& arg : args) {
        if (!line.empty())
            line += ' ';
        // An empty argument must be quoted, or splitting would drop it: it becomes a bare pair of
        // quotes.
        if (!arg.empty() && arg.find_first_of(" \t\n\v\"") == std::string::npos) {
            line += arg;
            continue;
        }
        // Inside quotes, backslashes are literal except before a quote: there each one is
        // doubled, and the quote itself escaped; those before the closing quote are doubled.
        line += '"';
        std::size_t backslashes = 0;
        for (const char c : arg) {
            if (c == '\\') {
                ++backslashes;
                continue;
            }
            // Example: a, two backslashes, a quote, b gives five backslashes before the quote (two
            // doubled, one escaping it); backslashes before an ordinary character are copied as
            // they are.
            line.append(c == '"' ? 2 * backslashes + 1 : backslashes, '\\');
            backslashes = 0;
            line += c;
        }
        line.append(2 * backslashes, '\\');
        line += '"';
    }
    return line;
}

} // namespace plusrun
