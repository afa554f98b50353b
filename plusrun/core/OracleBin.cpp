/*
 * Finds the Oracle client folder in a KeyTree and shapes the path the folder browse returns.
 * FindHomeValue scans one key's values by index. FindOracleBin tries the root key and, failing
 * that, each direct subkey in turn.
 */
#include "plusrun/core/OracleBin.h"

namespace plusrun {

namespace {

bool IsSeparator(char c) {
    return c == '\\' || c == '/';
}

} // namespace

bool FindHomeValue(const RegistryKey& key, std::string& strHome) {
    strHome.clear();
    std::string name;
    std::string data;
    // Indexes that fail are passed over, so one unreadable value does not end the search; only
    // NO_MORE_ITEMS does.
    for (std::size_t index = 0;; ++index) {
        name.clear();
        data.clear();
        const KeyEnum status = key.EnumValue(index, name, data);
        if (status == KeyEnum::NO_MORE_ITEMS)
            return false;
        if (status == KeyEnum::FAILED)
            continue;
        if (name == "ORACLE_HOME" || name == "ORA_CRS_HOME") {
            // For example, data "C:\ora" followed by NUL bytes gives "C:\ora".
            strHome = data.substr(0, data.find('\0'));
            return true;
        }
    }
}

std::string FindOracleBin(const KeyTree& tree, const std::string& strBin) {
    std::string home;
    const std::unique_ptr<RegistryKey> root = tree.OpenRoot();
    // The subkeys are searched only when the root is missing or holds no home value.
    if (!root || !FindHomeValue(*root, home)) {
        for (std::size_t index = 0;; ++index) {
            std::string name;
            const KeyEnum status = tree.EnumSubkey(index, name);
            if (status == KeyEnum::NO_MORE_ITEMS)
                break;
            if (status == KeyEnum::FAILED)
                continue;
            const std::unique_ptr<RegistryKey> subkey = tree.OpenSubkey(name);
            // FindHomeValue clears home on each call, so a subkey without a value leaves it empty.
            if (subkey && FindHomeValue(*subkey, home))
                break;
        }
    }
    // A home "C:\ora" with strBin "\BIN" gives "C:\ora\BIN"; no home gives "\BIN" alone.
    return home + strBin;
}

std::string AddBrowseSeparator(const std::string& strPath, char separator) {
    if (strPath.empty())
        return strPath;
    const std::size_t first = strPath.find_first_of("\\/");
    // "C:\" has its first separator as its last character and stays as it is; "C:\ora" becomes
    // "C:\ora" plus the separator.
    if (first == strPath.size() - 1)
        return strPath;
    return strPath + separator;
}

std::string CutAtLastSeparator(const std::string& strPath) {
    // The scan runs from the end, so "C:\ora\" gives "C:\ora" and "C:\" gives "C:".
    for (std::size_t i = strPath.size(); i > 0; --i) {
        if (IsSeparator(strPath[i - 1]))
            return strPath.substr(0, i - 1);
    }
    return std::string();
}

} // namespace plusrun
