#pragma once

#include <string_view>

namespace plusrun {

// Whether a line of a run's output (or its beginning, as long as the longest text of the
// recognition table) is an Oracle error that doesn't stop the run: it begins with an error
// prefix ("ORA-", "SP2-", "PLS-", "TNS-", "IMP-", "EXP-") but not with a text of the
// recognition table ("ORA-00942: table or view does not exist"). Such lines are counted,
// so they don't go unnoticed among the rows.
bool IsErrorLine(std::string_view line);

} // namespace plusrun
