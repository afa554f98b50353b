#pragma once

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <string>
#include <system_error>

namespace common {

// Files named by the bytes of a native name: the name's own bytes where names are bytes,
// UTF-8 where they are UTF-16 (Windows, whose narrow file calls read the ANSI code page
// instead and miss any name outside it).

// The path for such a name; empty when the name is not UTF-8 where it has to be.
std::filesystem::path NativeFilePath(const std::string& nativePath);

// std::fopen for such a name.
std::FILE* OpenNativeFile(const std::string& nativePath, const char* mode);

// The native name's bytes of a path (the inverse of NativeFilePath).
std::string NativeFileName(const std::filesystem::path& path);

// Removing and renaming such names; the error, if any. The rename replaces a file that
// stands at the new name, as it does on POSIX.
std::error_code RemoveNativeFile(const std::string& nativePath);
std::error_code RenameNativeFile(const std::string& from, const std::string& to);

// std::ftell and std::fseek with 64-bit offsets everywhere (long has 32 bits on Windows).
std::int64_t TellFile(std::FILE* file);
int SeekFile(std::FILE* file, std::int64_t offset, int origin);

} // namespace common
