#include "plusrun/core/CommandLine.h"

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
