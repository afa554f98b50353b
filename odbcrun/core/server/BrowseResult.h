#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace odbcrun {

// The server names in the result of a driver browse: the comma-separated choices after the
// first "SERVER:Server={" (case-sensitive) up to the next '}' or the end of the text. Empty
// names between commas are kept, blanks are part of a name, and a text cut before its '}'
// still yields its last name. No key, no names.
std::vector<std::u16string> ParseBrowseResult(std::u16string_view text);

} // namespace odbcrun
