#pragma once

#include <cstddef>
#include <memory>
#include <string>

namespace plusrun {

// A small tree of keys holding named string values, as the Oracle client discovery reads
// it: the root key of the Oracle installations and its direct subkeys, each enumerated by
// index. Windows has the registry key SOFTWARE\ORACLE behind it; other platforms map their
// own sources onto it; tests use an in-memory tree.
enum class KeyEnum {
    ITEM,
    NO_MORE_ITEMS,
    // This index could not be read; the next one may.
    FAILED,
};

class RegistryKey {
public:
    virtual ~RegistryKey() = default;
    // The value at nIndex: its name and its data as 8-bit text.
    virtual KeyEnum EnumValue(std::size_t nIndex, std::string& strName,
                              std::string& strData) const = 0;
};

class KeyTree {
public:
    virtual ~KeyTree() = default;
    // Null when the key is missing or can't be read.
    virtual std::unique_ptr<RegistryKey> OpenRoot() const = 0;
    virtual std::unique_ptr<RegistryKey> OpenSubkey(const std::string& strName) const = 0;
    // The name of the root's direct subkey at nIndex.
    virtual KeyEnum EnumSubkey(std::size_t nIndex, std::string& strName) const = 0;
};

} // namespace plusrun
