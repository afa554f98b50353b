/*
 * Keeps each platform's names in one PlatformNaming chosen at compile time. The function-local
 * static is built once, on first use, so the references and pointers handed out stay valid for the
 * whole run.
 */
#include "plusrun/sys/PlatformClient.h"

namespace plusrun {

namespace {

// What differs between the systems is names only.
struct PlatformNaming {
    ClientFileNames names;
    char separator;
    const char* homesSource;
};

const PlatformNaming& ThisPlatform() {
#ifdef _WIN32
    static const PlatformNaming naming{
        {"\\plus80.exe", "\\sqlplus.exe", "\\BIN"}, '\\', "the registry (HKLM\\SOFTWARE\\ORACLE)"};
#else
    static const PlatformNaming naming{{"/plus80", "/sqlplus", "/bin"}, '/', "/etc/oratab"};
#endif
    return naming;
}

} // namespace

const ClientFileNames& PlatformClientNames() {
    return ThisPlatform().names;
}

char PlatformSeparator() {
    return ThisPlatform().separator;
}

const char* PlatformHomesSource() {
    return ThisPlatform().homesSource;
}

} // namespace plusrun
