#include "plusrun/core/ScriptDir.h"

std::string WithTrailingSeparator(const std::string& strFolder, char separator) {
    if (strFolder.empty() || strFolder.back() == '\\' || strFolder.back() == '/')
        return strFolder;
    return strFolder + separator;
}
