/*
 * Classifies what stands at a path with std::filesystem::status, following links, and turns a kind
 * that is not a regular file into the reason a caller prints before refusing to open it.
 */
#include "common/core/FileKind.h"

#include "common/core/NativeFile.h"

#include <filesystem>
#include <system_error>

namespace common {

FileKind FileKindAt(const std::string& nativePath) {
    std::error_code ec;
    switch (std::filesystem::status(NativeFilePath(nativePath), ec).type()) {
    case std::filesystem::file_type::regular:
        return FileKind::Regular;
    case std::filesystem::file_type::directory:
        return FileKind::Folder;
    case std::filesystem::file_type::fifo:
        return FileKind::Fifo;
    case std::filesystem::file_type::socket:
        return FileKind::Socket;
    case std::filesystem::file_type::character:
        return FileKind::CharacterDevice;
    case std::filesystem::file_type::block:
        return FileKind::BlockDevice;
    case std::filesystem::file_type::not_found:
    // With an error_code, status reports none on a failure other than a missing file, so both
    // count as Missing.
    case std::filesystem::file_type::none:
        return FileKind::Missing;
    default:
        // The remaining types become Other, unless an error came with them.
        return ec ? FileKind::Missing : FileKind::Other;
    }
}

std::string_view FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Folder:
        return "a folder";
    case FileKind::Fifo:
        return "a FIFO (named pipe)";
    case FileKind::Socket:
        return "a socket";
    case FileKind::CharacterDevice:
    case FileKind::BlockDevice:
        return "a device";
    case FileKind::Missing:
    case FileKind::Other:
    case FileKind::Regular:
        break;
    }
    return {};
}

std::string NotRegularFileReason(FileKind kind) {
    // Other has no name, so it gets a generic reason instead of the empty one FileKindName would
    // give.
    if (kind == FileKind::Other)
        return "is not a regular file";
    const std::string_view name = FileKindName(kind);
    // An empty name leaves Regular and Missing without a reason, so callers refuse only on
    // non-empty text.
    return name.empty() ? std::string() : "is " + std::string(name) + ", not a regular file";
}

std::string NotRegularFileReason(const std::string& nativePath) {
    return NotRegularFileReason(FileKindAt(nativePath));
}

} // namespace common
