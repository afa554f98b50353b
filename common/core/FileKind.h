#pragma once

#include <string>
#include <string_view>

namespace common {

// What stands at a path, asked before a file is opened: a FIFO would block the open until a
// writer comes (for ever, in a run nobody watches), and a device such as /dev/zero never
// ends. Links are followed.
enum class FileKind { Missing, Regular, Folder, Fifo, Socket, CharacterDevice, BlockDevice, Other };

// A status that can't be had (no right to look) counts as Missing: the open reports it.
FileKind FileKindAt(const std::string& nativePath);

// The words for a kind that is no regular file: "a folder", "a FIFO (named pipe)", "a
// socket", "a device"; empty for a regular file, nothing, or a kind without a name.
std::string_view FileKindName(FileKind kind);

// Why a file of this kind can't be read as a list, a batch file or a script: "is a FIFO
// (named pipe), not a regular file" and the like; empty for a regular file and for a missing
// one (its open says why).
std::string NotRegularFileReason(FileKind kind);
std::string NotRegularFileReason(const std::string& nativePath);

} // namespace common
