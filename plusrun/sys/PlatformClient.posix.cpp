#include "plusrun/sys/PlatformClient.h"

const ClientFileNames& PlatformClientNames() {
    static const ClientFileNames names{"/plus80", "/sqlplus", "/bin"};
    return names;
}

char PlatformSeparator() {
    return '/';
}
