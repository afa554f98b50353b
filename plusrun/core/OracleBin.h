#pragma once

#include "plusrun/core/KeyTree.h"

#include <string>

namespace plusrun {

// Looks through one key's values, in order, for the first named exactly "ORACLE_HOME" or
// "ORA_CRS_HOME". On success strHome is its data up to its first NUL byte; otherwise empty.
bool FindHomeValue(const RegistryKey& key, std::string& strHome);

// The client folder: the Oracle home followed by strBin (the platform's "\BIN"), nothing
// added or removed between them. A home value on the root wins over every subkey; among
// the subkeys the first, in enumeration order, that holds one wins; keys that can't be
// opened are passed over. Exactly strBin when no home (or an empty one) was found, which
// the caller answers with the folder browse.
std::string FindOracleBin(const KeyTree& tree, const std::string& strBin);

// The browse dialog's own step: a trailing separator is added to a chosen path unless its
// first separator is its last character (a drive root).
std::string AddBrowseSeparator(const std::string& strPath, char separator);

// The caller's cut after the browse: the last separator and all after it go; a string
// without one becomes empty. So a chosen folder loses its trailing separator, a drive root
// its only one, and a cancelled browse stays empty.
std::string CutAtLastSeparator(const std::string& strPath);

} // namespace plusrun
