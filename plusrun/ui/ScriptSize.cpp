#include "plusrun/ui/ScriptSize.h"

#include <filesystem>
#include <fstream>
#include <system_error>

namespace plusrun {

std::string ScriptSizeText(const std::string& strPath) {
    std::error_code error;
    const std::filesystem::path path(strPath);
    if (!std::filesystem::is_regular_file(path, error))
        return "not found";
    const std::uintmax_t size = std::filesystem::file_size(path, error);
    // SQL*Plus must open it too: a file we can't read is as good as missing.
    if (error || !std::ifstream(path, std::ios::binary).is_open())
        return "not found";
    return std::to_string(size) + " bytes";
}

} // namespace plusrun
