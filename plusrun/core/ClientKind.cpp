/*
 * Decides the client kind by appending each executable name to the client folder and probing the
 * disk, plus80 first.
 */
#include "plusrun/core/ClientKind.h"

#include "common/core/NativeFile.h"

#include <filesystem>
#include <system_error>

namespace plusrun {

namespace {

bool FileExists(const std::string& path) {
    // An error while checking, such as a folder that can't be read, counts as the file being
    // absent instead of throwing.
    std::error_code error;
    return std::filesystem::exists(common::NativeFilePath(path), error);
}

} // namespace

int ChooseClientKind(const std::string& strOracleBin, const ClientFileNames& names) {
    if (FileExists(strOracleBin + names.m_strPlus80))
        return CLIENT_PLUS80;
    if (FileExists(strOracleBin + names.m_strSqlPlus))
        return CLIENT_SQLPLUS;
    return CLIENT_NONE;
}

} // namespace plusrun
