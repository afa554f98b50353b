#include "plusrun/core/ScriptDir.h"

#include "common/core/NativeFile.h"

#include <filesystem>
#include <system_error>

namespace plusrun {

std::string WithTrailingSeparator(const std::string& strFolder, char separator) {
    if (strFolder.empty() || strFolder.back() == '\\' || strFolder.back() == '/')
        return strFolder;
    return strFolder + separator;
}

std::string FullScriptDir(const std::string& strFolder, char separator) {
    std::error_code error;
    // "." and ".." are taken out, so the log and the scripts' paths name the plain folder.
    const std::filesystem::path full =
        std::filesystem::absolute(common::NativeFilePath(strFolder), error).lexically_normal();
    return WithTrailingSeparator(error ? strFolder : common::NativeFileName(full), separator);
}

} // namespace plusrun
