/*
 * Reads the oratab once, at construction, into (SID, home) pairs. It serves the root and each SID
 * as a fresh HomeKey that holds a copy of one optional home. Lookups scan the pairs in file order,
 * so a SID listed twice opens with its first line's home, while EnumSubkey still names it twice.
 */
#include "plusrun/sys/OracleKeyTree.h"

#include "common/core/NativeFile.h"
#include "plusrun/core/TextLines.h"

#include <fstream>

namespace plusrun {

namespace {

// A key with at most one value, "ORACLE_HOME".
class HomeKey : public RegistryKey {
public:
    explicit HomeKey(std::optional<std::string> home) : m_home(std::move(home)) {}

    KeyEnum EnumValue(std::size_t nIndex, std::string& strName,
                      std::string& strData) const override {
        // A home that is set but empty still counts as one value; only an absent home gives none.
        if (nIndex > 0 || !m_home)
            return KeyEnum::NO_MORE_ITEMS;
        strName = "ORACLE_HOME";
        strData = *m_home;
        return KeyEnum::ITEM;
    }

private:
    std::optional<std::string> m_home;
};

} // namespace

OracleKeyTree::OracleKeyTree(std::optional<std::string> oracleHome,
                             const std::string& strOratabPath)
    : m_oracleHome(std::move(oracleHome)) {
    std::ifstream oratab(common::NativeFilePath(strOratabPath), std::ios::binary);
    std::string line;
    bool bTooLong = false;
    while (ReadTextLine(oratab, line, bTooLong)) {
        const std::size_t first = line.find_first_not_of(" \t");
        if (first == std::string::npos || line[first] == '#')
            continue;
        const std::size_t colon = line.find(':');
        if (colon == std::string::npos)
            continue;
        // The SID ends at the first ':' and the home runs to the second, or to the line end if
        // there is none: "orcl:/u01/db:Y" gives colon 4, end 12 and substr(5, 7), "/u01/db".
        const std::size_t end = line.find(':', colon + 1);
        m_entries.emplace_back(
            line.substr(0, colon),
            line.substr(colon + 1, end == std::string::npos ? std::string::npos : end - colon - 1));
    }
}

std::unique_ptr<RegistryKey> OracleKeyTree::OpenRoot() const {
    return std::make_unique<HomeKey>(m_oracleHome);
}

std::unique_ptr<RegistryKey> OracleKeyTree::OpenSubkey(const std::string& strName) const {
    for (const auto& [sid, home] : m_entries) {
        // The match is exact and case-sensitive, and the first pair that matches wins.
        if (sid == strName)
            return std::make_unique<HomeKey>(home);
    }
    return nullptr;
}

KeyEnum OracleKeyTree::EnumSubkey(std::size_t nIndex, std::string& strName) const {
    if (nIndex >= m_entries.size())
        return KeyEnum::NO_MORE_ITEMS;
    strName = m_entries[nIndex].first;
    return KeyEnum::ITEM;
}

} // namespace plusrun
