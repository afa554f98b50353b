#pragma once

#include <string>
#include <string_view>

namespace odbcrun {

// The name this platform's file calls take: '\' and '/' both separate folders; UTF-8, with
// the bytes FromNativeBytes kept given back as they were.
std::string NativePath(std::u16string_view path);

// path made full against folder: a full path (starting at the root or with a drive
// letter) as it is, any other path after folder and a separator. Leading "./" parts are
// dropped; nothing else is resolved, so a symbolic link or ".." stays as the user wrote it.
std::u16string AbsolutePath(std::u16string_view path, std::u16string_view folder);

// The process's current folder, its name's bytes kept as FromNativeBytes keeps them.
std::u16string CurrentFolder();

} // namespace odbcrun
