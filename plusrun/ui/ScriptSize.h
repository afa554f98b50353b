#pragma once

#include <string>

namespace plusrun {

// The Size cell of the script list: the file's size as "N bytes", in full whatever its
// size, or "not found" when the file can't be read (missing, a folder, no permission).
std::string ScriptSizeText(const std::string& strPath);

} // namespace plusrun
