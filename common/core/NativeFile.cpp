#include "common/core/NativeFile.h"

#include <cerrno>
#include <system_error>

namespace common {

std::filesystem::path NativeFilePath(const std::string& nativePath) {
#ifdef _WIN32
    // The conversion to UTF-16 throws on bytes that aren't UTF-8; such a name can't exist.
    try {
        return std::filesystem::path(
            std::u8string(reinterpret_cast<const char8_t*>(nativePath.data()), nativePath.size()));
    } catch (const std::system_error&) {
        return std::filesystem::path();
    }
#else
    return std::filesystem::path(nativePath);
#endif
}

std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode) {
#ifdef _WIN32
    const std::filesystem::path path = NativeFilePath(nativePath);
    if (path.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    std::wstring wideMode;
    for (const char* c = mode; *c; ++c)
        wideMode += static_cast<wchar_t>(*c);
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(nativePath.c_str(), mode);
#endif
}

std::int64_t TellFile(std::FILE* file) {
#ifdef _WIN32
    return _ftelli64(file);
#else
    return std::ftell(file);
#endif
}

int SeekFile(std::FILE* file, std::int64_t offset, int origin) {
#ifdef _WIN32
    return _fseeki64(file, offset, origin);
#else
    return std::fseek(file, static_cast<long>(offset), origin);
#endif
}

} // namespace common
