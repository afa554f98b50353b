/*
 * Opens, names, removes, renames and seeks files named by native byte strings. On Windows every
 * call goes through a wide path built from UTF-8, while POSIX uses the bytes as they are.
 * NativeFilePath is the one conversion the other helpers share, and an empty path from it marks a
 * name that can't exist.
 */
#include "common/core/NativeFile.h"

#include <cerrno>
#include <cstring>
#include <system_error>

#ifdef _WIN32
#include <fcntl.h>
#include <io.h>
#include <sys/stat.h>
#endif

namespace common {

std::filesystem::path NativeFilePath(const std::string& nativePath) {
#ifdef _WIN32
    // The conversion to UTF-16 throws on bytes that aren't UTF-8; such a name can't exist.
    try {
        // char8_t tells filesystem::path that the bytes are UTF-8 rather than in the ANSI code
        // page.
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
    // An empty path means the name wasn't UTF-8; EINVAL lets the caller report it like any failed
    // fopen.
    if (path.empty()) {
        errno = EINVAL;
        return nullptr;
    }
    if (std::strchr(mode, 'x') != nullptr) {
        // The C runtime's fopen knows no "x": made new or not at all, through the open flags.
        const int fd =
            _wopen(path.c_str(), _O_WRONLY | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
        if (fd < 0)
            return nullptr;
        // If _fdopen fails, the descriptor is closed here, since no FILE owns it yet.
        std::FILE* file = _fdopen(fd, "wb");
        if (file == nullptr)
            _close(fd);
        return file;
    }
    std::wstring wideMode;
    // Modes are ASCII, so widening each char one by one is enough for _wfopen.
    for (const char* c = mode; *c; ++c)
        wideMode += static_cast<wchar_t>(*c);
    return _wfopen(path.c_str(), wideMode.c_str());
#else
    return std::fopen(nativePath.c_str(), mode);
#endif
}

std::string NativeFileName(const std::filesystem::path& path) {
#ifdef _WIN32
    const std::u8string name = path.u8string();
    return std::string(name.begin(), name.end());
#else
    return path.string();
#endif
}

std::error_code RemoveNativeFile(const std::string& nativePath) {
    std::error_code ec;
    std::filesystem::remove(NativeFilePath(nativePath), ec);
    return ec;
}

std::error_code RenameNativeFile(const std::string& from, const std::string& to) {
    std::error_code ec;
    std::filesystem::rename(NativeFilePath(from), NativeFilePath(to), ec);
    return ec;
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
