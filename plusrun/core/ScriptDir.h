#pragma once

#include <string>

// The scripts folder is a plain prefix of file names, so it must end with a separator; a
// folder given without one gets `separator` appended. An empty folder (the current one)
// stays empty.
std::string WithTrailingSeparator(const std::string& strFolder, char separator);
