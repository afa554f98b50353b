#include "plusrun/sys/OracleKeyTree.h"

#include "plusrun/core/OracleBin.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <cstdlib>

using namespace plusrun;

namespace {

// An Oracle home registered as the installer does, under HKLM\SOFTWARE\ORACLE\KEY_<name>,
// in the test's own Wine prefix; removed when it goes.
class RegisteredHome {
public:
    explicit RegisteredHome(const std::wstring& home) {
        HKEY key = nullptr;
        EXPECT_EQ(RegCreateKeyExW(HKEY_LOCAL_MACHINE, kKey, 0, nullptr, 0, KEY_WRITE, nullptr, &key,
                                  nullptr),
                  ERROR_SUCCESS);
        EXPECT_EQ(RegSetValueExW(key, L"ORACLE_HOME", 0, REG_SZ,
                                 reinterpret_cast<const BYTE*>(home.c_str()),
                                 static_cast<DWORD>((home.size() + 1) * sizeof(wchar_t))),
                  ERROR_SUCCESS);
        RegCloseKey(key);
    }
    ~RegisteredHome() { RegDeleteKeyW(HKEY_LOCAL_MACHINE, kKey); }
    RegisteredHome(const RegisteredHome&) = delete;
    RegisteredHome& operator=(const RegisteredHome&) = delete;

private:
    static constexpr const wchar_t* kKey = L"SOFTWARE\\ORACLE\\KEY_PlusrunTest";
};

TEST(OracleKeyTreeTest, FindsTheClientFolderInTheRegistry) {
    _wputenv(L"ORACLE_HOME=");
    // No home anywhere: the client folder's name alone.
    EXPECT_EQ(FindOracleBin(OracleKeyTree::FromEnvironment(), "\\BIN"), "\\BIN");
    {
        const RegisteredHome home(L"C:\\oracle\\home \u00EB");
        EXPECT_EQ(FindOracleBin(OracleKeyTree::FromEnvironment(), "\\BIN"),
                  "C:\\oracle\\home \xC3\xAB\\BIN");
        // The environment's ORACLE_HOME comes first.
        _wputenv(L"ORACLE_HOME=D:\\env");
        EXPECT_EQ(FindOracleBin(OracleKeyTree::FromEnvironment(), "\\BIN"), "D:\\env\\BIN");
        _wputenv(L"ORACLE_HOME=");
    }
}

} // namespace
