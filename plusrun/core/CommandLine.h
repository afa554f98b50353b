#pragma once

#include "plusrun/core/ClientKind.h"

#include <string>
#include <vector>

namespace plusrun {

// The SQL*Plus command line for one script, as Windows starts it (one string). The
// executable path is never quoted; the script argument is always one quoted word starting
// with "@". With OS authentication the logon is fixed (SYSTEM/vintner for plus80,
// "SYS/qoz as sysdba" for sqlplus) and the typed user name and password play no part.
// Values go in exactly as typed: nothing is quoted or escaped. This platform starts the
// child from BuildSqlPlusCommand's arguments instead and never splits this line.
std::string BuildCommandLine(const ClientFileNames& names, int nClientKind, bool bOsAuth,
                             const std::string& strOracleBin, const std::string& strUser,
                             const std::string& strPassword, const std::string& strDatabase,
                             const std::string& strScript);

// What starts SQL*Plus for one script: the program and its arguments, each one whole, and
// what goes to its standard input. Nothing typed can add, remove or split an argument, and
// no password is ever an argument (other local users can read a process's arguments).
struct SqlPlusCommand {
    // The program's path, the logon without its password ("user@db", "sys@db as sysdba"),
    // then "@" and the script.
    std::vector<std::string> m_args;
    // The logon's password and a line end: SQL*Plus reads a password missing from the
    // logon from its standard input.
    std::string m_strInput;
    // The script as the list names it.
    std::string m_strScript;
};

// The same four forms as BuildCommandLine: the fixed logons of OS authentication, the typed
// user name and password otherwise.
SqlPlusCommand BuildSqlPlusCommand(const ClientFileNames& names, int nClientKind, bool bOsAuth,
                                   const std::string& strOracleBin, const std::string& strUser,
                                   const std::string& strPassword, const std::string& strDatabase,
                                   const std::string& strScript);

// The one string Windows starts a program with, made of the arguments so that the
// program's C runtime (CommandLineToArgvW's rules) takes each of them back whole and
// unchanged: blanks, quotes and backslashes included. An argument that needs no quotes goes
// in as it is.
std::string QuoteWindowsArguments(const std::vector<std::string>& args);

} // namespace plusrun
