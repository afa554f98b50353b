#pragma once

#include <string>

namespace plusrun {

// Which SQL*Plus executable the client folder holds. 0 means not determined yet and is
// never used to build a command line.
enum ClientKind : int {
    CLIENT_NONE = 0,
    CLIENT_PLUS80 = 8,
    CLIENT_SQLPLUS = 9,
};

// How one platform names the client's files, each with its leading separator: the two
// executables behind the client folder, and the folder below an Oracle home that holds them.
// Windows has "\plus80.exe", "\sqlplus.exe" and "\BIN".
struct ClientFileNames {
    std::string m_strPlus80;
    std::string m_strSqlPlus;
    std::string m_strBin;
};

// plus80 wins when the folder holds both; CLIENT_NONE when it holds neither.
int ChooseClientKind(const std::string& strOracleBin, const ClientFileNames& names);

} // namespace plusrun
