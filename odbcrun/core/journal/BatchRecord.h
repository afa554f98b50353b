#pragma once

#include <string>
#include <string_view>

namespace odbcrun {

// The batch and its record as one text for one round trip: the batch unchanged, a line
// break (ending a line comment the batch may end with), ';' (ending its last statement)
// and the record.
std::u16string BatchWithRecord(std::u16string_view batch, std::u16string_view record);

// The batch a text BatchWithRecord made was made of: the text without a journal table's
// record after it; the text itself when it carries none.
std::u16string_view WithoutRecord(std::u16string_view sent);

} // namespace odbcrun
