#pragma once

#include <string>

namespace plusrun {

// The scripts folder is a plain prefix of file names, so it must end with a separator; a
// folder given without one gets `separator` appended. An empty folder (the current one)
// stays empty.
std::string WithTrailingSeparator(const std::string& strFolder, char separator);

// The scripts folder as a full path without "." or ".." in it, with its trailing separator. The
// scripts after the first run in the client folder, so a relative folder would name the wrong files
// there; a folder that can't be made full is kept as it is.
std::string FullScriptDir(const std::string& strFolder, char separator);

} // namespace plusrun
