#include "plusrun/core/CommandLine.h"

namespace plusrun {

std::string BuildCommandLine(const ClientFileNames& names, int nClientKind, bool bOsAuth,
                             const std::string& strOracleBin, const std::string& strUser,
                             const std::string& strPassword, const std::string& strDatabase,
                             const std::string& strScript) {
    const bool bPlus80 = nClientKind == CLIENT_PLUS80;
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
    command.m_args = {strOracleBin + (bPlus80 ? names.m_strPlus80 : names.m_strSqlPlus), logon,
                      '@' + strScript};
    command.m_strInput = password + '\n';
    command.m_strScript = strScript;
    return command;
}

} // namespace plusrun
