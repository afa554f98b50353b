/*
 * POSIX answers: program names without an extension, each starting with '/', and /etc/oratab as
 * the homes source.
 */
#include "plusrun/sys/PlatformClient.h"

namespace plusrun {

const ClientFileNames& PlatformClientNames() {
    static const ClientFileNames names{"/plus80", "/sqlplus", "/bin"};
    return names;
}

char PlatformSeparator() {
    return '/';
}

const char* PlatformHomesSource() {
    return "/etc/oratab";
}

} // namespace plusrun
