/*
 * Classifies what a path names on disk by the type std::filesystem::status reports, and turns the
 * kinds that are not regular files into phrases for messages. NotRegularFileReason builds on the
 * other two functions. It gives empty text both for a regular file and for a missing path, so only
 * FileKindAt tells those two apart.
 */
#include "odbcrun/core/FileKind.h"

#include <filesystem>
#include <system_error>

// The error_code overload of status never throws. Because status follows symbolic links, a link is
// classed by what it points at.
FileKind FileKindAt(const std::string& nativePath) {
    std::error_code ec;
    switch (std::filesystem::status(nativePath, ec).type()) {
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
    // Both types mean the lookup found nothing to classify, so the caller sees the path as absent.
    case std::filesystem::file_type::none:
        return FileKind::Missing;
    default:
        // A status that can't be had (no right to look) is left to the open to report.
        return ec ? FileKind::Missing : FileKind::Other;
    }
}

// Each phrase is written to follow "is ". Kinds with no phrase give empty text.
std::u16string FileKindName(FileKind kind) {
    switch (kind) {
    case FileKind::Folder:
        return u"a folder";
    case FileKind::Fifo:
        return u"a FIFO (named pipe)";
    case FileKind::Socket:
        return u"a socket";
    case FileKind::CharacterDevice:
    case FileKind::BlockDevice:
        return u"a device";
    case FileKind::Missing:
    case FileKind::Other:
    case FileKind::Regular:
        break;
    }
    // Reached for Missing, Other and Regular only.
    return std::u16string();
}

// Example: a folder gives "is a folder, not a regular file". A FIFO gives "is a FIFO (named pipe),
// not a regular file". A regular file or a missing path gives empty text.
std::u16string NotRegularFileReason(const std::string& nativePath) {
    const FileKind kind = FileKindAt(nativePath);
    if (kind == FileKind::Other)
        return u"is not a regular file";
    const std::u16string name = FileKindName(kind);
    return name.empty() ? name : u"is " + name + u", not a regular file";
}
