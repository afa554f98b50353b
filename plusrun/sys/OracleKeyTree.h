#pragma once

#include "plusrun/core/KeyTree.h"

#include <optional>
#include <string>
#include <utility>
#include <vector>

namespace plusrun {

// The Oracle installations of this platform as a key tree. The root key holds one value,
// "ORACLE_HOME", when that environment variable is set (even to nothing); the oratab file's
// lines "SID:home:flag" are the subkeys, in file order, each named SID and holding
// "ORACLE_HOME" = home. Comment lines (#), blank lines and lines without a ':' are no
// subkeys; an oratab that can't be read has none. The file is read once, when the tree is
// made.
class OracleKeyTree : public KeyTree {
public:
    OracleKeyTree(std::optional<std::string> oracleHome, const std::string& strOratabPath);

    // ORACLE_HOME from the environment, and /etc/oratab. On Windows the root is the
    // registry's HKLM\SOFTWARE\ORACLE instead: ORACLE_HOME from the environment or else
    // from that key, and its subkeys (KEY_<home name>) that hold an ORACLE_HOME.
    static OracleKeyTree FromEnvironment();

    std::unique_ptr<RegistryKey> OpenRoot() const override;
    std::unique_ptr<RegistryKey> OpenSubkey(const std::string& strName) const override;
    KeyEnum EnumSubkey(std::size_t nIndex, std::string& strName) const override;

private:
    std::optional<std::string> m_oracleHome;
    // (SID, home) in file order.
    std::vector<std::pair<std::string, std::string>> m_entries;
};

} // namespace plusrun
