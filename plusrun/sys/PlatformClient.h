#pragma once

#include "plusrun/core/ClientKind.h"

namespace plusrun {

// How this platform names the SQL*Plus executables and the client folder below an Oracle
// home, and the separator it puts between folders.
const ClientFileNames& PlatformClientNames();
char PlatformSeparator();
// Where the Oracle homes are listed besides ORACLE_HOME, as a user names it.
const char* PlatformHomesSource();

} // namespace plusrun
