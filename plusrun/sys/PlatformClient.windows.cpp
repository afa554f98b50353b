/*
 * Windows answers: names with .exe, each starting with a backslash, and the registry key, as a
 * user names it, as the homes source.
 */
#include "plusrun/sys/PlatformClient.h"

namespace plusrun {

const ClientFileNames& PlatformClientNames() {
    static const ClientFileNames names{"\\plus80.exe", "\\sqlplus.exe", "\\BIN"};
    return names;
}

char PlatformSeparator() {
    return '\\';
}

const char* PlatformHomesSource() {
    return "the registry (HKLM\\SOFTWARE\\ORACLE)";
}

} // namespace plusrun
