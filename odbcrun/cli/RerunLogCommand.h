#pragma once

#include "odbcrun/core/Connection.h"

#include <atomic>
#include <ostream>
#include <string>

namespace odbcrun {

// --rerun-log: reruns the records of the error log at logPath over connection, one batch
// and commit each, prints a line per record and a summary on out, and rewrites the log to
// hold the records still failing, the previous log kept as logPath.1. Returns the exit
// status: 0 when the log is empty afterwards, 3 when it is not, 1 when the connection was
// lost, 2 when the log can't be read or written.
int RerunErrorLog(Connection& connection, const std::string& logPath,
                  const std::atomic<int>& runState, std::ostream& out, std::ostream& err);

} // namespace odbcrun
