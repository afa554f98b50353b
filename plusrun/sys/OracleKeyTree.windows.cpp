/*
 * Builds the tree from the registry instead of from a file. The root's home comes from the
 * ORACLE_HOME variable, or else from the ORACLE key's value. Each subkey that holds a string
 * ORACLE_HOME becomes an entry named after that subkey. Registry handles live in OpenKey, which
 * closes them when it goes out of scope.
 */
#include "plusrun/sys/OracleKeyTree.h"

#include "common/core/NativeFile.h"

#include <windows.h>

#include <cstdlib>

namespace plusrun {

namespace {

std::string Utf8(const std::wstring& text) {
    return common::NativeFileName(std::filesystem::path(text));
}

// The string value name of key; none when it is missing or no string.
std::optional<std::string> StringValue(HKEY key, const wchar_t* name) {
    DWORD type = 0;
    DWORD bytes = 0;
    // The first query only learns the type and size; a value of any other type counts as absent.
    if (RegQueryValueExW(key, name, nullptr, &type, nullptr, &bytes) != ERROR_SUCCESS ||
        (type != REG_SZ && type != REG_EXPAND_SZ))
        return std::nullopt;
    // One character beyond the stored size leaves room for a terminator: 10 bytes give 6
    // characters.
    std::wstring data(bytes / sizeof(wchar_t) + 1, L'\0');
    if (RegQueryValueExW(key, name, nullptr, &type, reinterpret_cast<BYTE*>(data.data()), &bytes) !=
        ERROR_SUCCESS)
        return std::nullopt;
    // The stored string may or may not end in its NUL.
    data.resize(wcsnlen(data.c_str(), bytes / sizeof(wchar_t)));
    return Utf8(data);
}

class OpenKey {
public:
    OpenKey(HKEY parent, const std::wstring& name) {
        if (RegOpenKeyExW(parent, name.c_str(), 0, KEY_READ, &m_key) != ERROR_SUCCESS)
            m_key = nullptr;
    }
    ~OpenKey() {
        if (m_key != nullptr)
            RegCloseKey(m_key);
    }
    OpenKey(const OpenKey&) = delete;
    OpenKey& operator=(const OpenKey&) = delete;
    HKEY Get() const { return m_key; }

private:
    HKEY m_key = nullptr;
};

} // namespace

OracleKeyTree OracleKeyTree::FromEnvironment() {
    const OpenKey oracle(HKEY_LOCAL_MACHINE, L"SOFTWARE\\ORACLE");
    std::optional<std::string> home;
    // A set variable wins even when it is empty; the registry value is read only when the variable
    // is unset.
    if (const wchar_t* variable = _wgetenv(L"ORACLE_HOME"))
        home = Utf8(variable);
    else if (oracle.Get() != nullptr)
        home = StringValue(oracle.Get(), L"ORACLE_HOME");
    // No oratab here: the registry holds the installations.
    OracleKeyTree tree(home, std::string());
    if (oracle.Get() == nullptr)
        return tree;
    for (DWORD index = 0;; ++index) {
        wchar_t name[256];
        // Set again on every pass, since the call overwrites it with the name's length.
        DWORD length = 256;
        const LONG status =
            RegEnumKeyExW(oracle.Get(), index, name, &length, nullptr, nullptr, nullptr, nullptr);
        if (status == ERROR_NO_MORE_ITEMS)
            break;
        // An index that fails for any other reason is skipped and does not end the loop.
        if (status != ERROR_SUCCESS)
            continue;
        const OpenKey subkey(oracle.Get(), name);
        if (subkey.Get() == nullptr)
            continue;
        if (std::optional<std::string> subkeyHome = StringValue(subkey.Get(), L"ORACLE_HOME"))
            tree.m_entries.emplace_back(Utf8(name), *subkeyHome);
    }
    return tree;
}

} // namespace plusrun
