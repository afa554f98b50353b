/*
 * Builds the tree from ORACLE_HOME, keeping unset apart from set-but-empty, and the fixed oratab
 * path.
 */
#include "plusrun/sys/OracleKeyTree.h"

#include <cstdlib>

namespace plusrun {

OracleKeyTree OracleKeyTree::FromEnvironment() {
    const char* home = std::getenv("ORACLE_HOME");
    return OracleKeyTree(home ? std::optional<std::string>(home) : std::nullopt, "/etc/oratab");
}

} // namespace plusrun
