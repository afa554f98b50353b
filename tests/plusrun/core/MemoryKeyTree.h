#pragma once

#include "plusrun/core/KeyTree.h"

#include <string>
#include <utility>
#include <vector>

using namespace plusrun;

// An in-memory key tree: the root's values and its subkeys in enumeration order. Values
// named "!fail" stand for an index whose read fails; a subkey can be marked unopenable.
struct MemoryKey {
    std::string m_strName;
    std::vector<std::pair<std::string, std::string>> m_values;
    bool m_bOpens = true;
};

class MemoryRegistryKey : public RegistryKey {
public:
    explicit MemoryRegistryKey(const MemoryKey& key) : m_key(key) {}
    KeyEnum EnumValue(std::size_t nIndex, std::string& strName,
                      std::string& strData) const override {
        if (nIndex >= m_key.m_values.size())
            return KeyEnum::NO_MORE_ITEMS;
        if (m_key.m_values[nIndex].first == "!fail")
            return KeyEnum::FAILED;
        // The outputs are written only when ITEM is returned; on FAILED or NO_MORE_ITEMS they keep
        // whatever the caller held.
        strName = m_key.m_values[nIndex].first;
        strData = m_key.m_values[nIndex].second;
        return KeyEnum::ITEM;
    }

private:
    // A reference into the tree's MemoryKey, not a copy, so the MemoryKeyTree must outlive every
    // key it opened.
    const MemoryKey& m_key;
};

class MemoryKeyTree : public KeyTree {
public:
    std::unique_ptr<RegistryKey> OpenRoot() const override {
        if (!m_bRootExists)
            return nullptr;
        return std::make_unique<MemoryRegistryKey>(m_root);
    }
    // The first subkey with the exact name wins, and an unknown name gives nullptr just as an
    // unopenable one does.
    std::unique_ptr<RegistryKey> OpenSubkey(const std::string& strName) const override {
        for (const MemoryKey& key : m_subkeys) {
            if (key.m_strName == strName)
                return key.m_bOpens ? std::make_unique<MemoryRegistryKey>(key) : nullptr;
        }
        return nullptr;
    }
    KeyEnum EnumSubkey(std::size_t nIndex, std::string& strName) const override {
        if (nIndex >= m_subkeys.size())
            return KeyEnum::NO_MORE_ITEMS;
        // Unlike EnumValue, the name is written even for a "!fail" entry before FAILED is
        // returned.
        strName = m_subkeys[nIndex].m_strName;
        return strName == "!fail" ? KeyEnum::FAILED : KeyEnum::ITEM;
    }

    // False makes OpenRoot return nullptr, standing for a root key that cannot be opened.
    bool m_bRootExists = true;
    MemoryKey m_root;
    std::vector<MemoryKey> m_subkeys;
};
