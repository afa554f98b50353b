#pragma once

#include <string_view>

namespace plusrun {

// Whether a line of a run's output (or its beginning, as long as the longest text of the
// recognition table) is an Oracle error that doesn't stop the run: it begins with an error
// prefix ("ORA-", "SP2-", "PLS-", "TNS-", "IMP-", "EXP-") but not with a text of the
// recognition table ("ORA-00942: table or view does not exist"). Such lines are counted,
// so they don't go unnoticed among the rows.
bool IsErrorLine(std::string_view line);

// Whether a line says the server refused the session: ORA-01004, ORA-01005, ORA-01017,
// ORA-01045, ORA-28000, ORA-28001 or a network error ORA-12xxx, each followed by ':'.
// Other errors of a connection test (a DROP of a missing table) keep their meaning.
bool DeniesLogon(std::string_view line);

} // namespace plusrun
