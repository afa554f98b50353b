/*
 * Maps the type std::filesystem::status reports for a path to a phrase that says why it can't be
 * opened. Regular files, missing paths and statuses that could not be read give an empty string.
 */
#include "plusrun/core/RegularFile.h"

#include <filesystem>
#include <system_error>

std::string NotRegularFileReason(const std::string& strPath) {
    std::error_code error;
    const char* kind = nullptr;
    // The error_code overload doesn't throw; status follows links, so a link to a regular file
    // counts as regular.
    switch (std::filesystem::status(strPath, error).type()) {
    case std::filesystem::file_type::regular:
    case std::filesystem::file_type::not_found:
    case std::filesystem::file_type::none:
        return std::string();
    case std::filesystem::file_type::directory:
        kind = "a folder";
        break;
    case std::filesystem::file_type::fifo:
        kind = "a FIFO (named pipe)";
        break;
    case std::filesystem::file_type::socket:
        kind = "a socket";
        break;
    case std::filesystem::file_type::character:
    case std::filesystem::file_type::block:
        kind = "a device";
        break;
    // Any other type, such as unknown, gets the phrase without a kind.
    default:
        return "is not a regular file";
    }
    return std::string("is ") + kind + ", not a regular file";
}
