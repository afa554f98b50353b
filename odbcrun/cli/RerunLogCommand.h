#pragma once

#include "odbcrun/core/server/Connection.h"
#include "odbcrun/core/server/LoadTarget.h"

#include <atomic>
#include <ostream>
#include <string>

namespace odbcrun {

// --rerun-log: reruns the records of the error log at logPath over connection, one batch
// and commit each, and rewrites the log to hold the records still failing (PrepareRerun and
// FinishRerun decide how, on the file system). Prints a line per record and a summary on
// out, what went wrong on err. Returns the exit status: 0 when the log is empty afterwards,
// 3 when it is not, 2 when the log can't be read or rewritten (nothing was sent), 1 when
// the rerun could not go to its end (the log is then left as it was, and the next rerun
// goes on where this one stopped).
int RerunErrorLog(Connection& connection, LoadTarget& target, const std::string& logPath,
                  const std::atomic<int>& runState, std::ostream& out, std::ostream& err);

} // namespace odbcrun
