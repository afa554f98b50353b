#pragma once

#include "plusrun/core/ClientKind.h"

#include <string>

// The SQL*Plus command line for one script. The executable path is never quoted; the script
// argument is always one quoted word starting with "@". With OS authentication the logon is
// fixed (SYSTEM/vintner for plus80, "SYS/qoz as sysdba" for sqlplus) and the typed user name
// and password play no part. Values go in exactly as typed: nothing is quoted or escaped.
std::string BuildCommandLine(const ClientFileNames& names, int nClientKind, bool bOsAuth,
                             const std::string& strOracleBin, const std::string& strUser,
                             const std::string& strPassword, const std::string& strDatabase,
                             const std::string& strScript);
