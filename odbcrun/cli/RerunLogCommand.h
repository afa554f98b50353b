#pragma once

#include "odbcrun/core/load/LoadPreparation.h"
#include "odbcrun/core/server/Connection.h"

#include <atomic>
#include <ostream>
#include <string>

namespace odbcrun {

// --rerun-log: reruns the records of the error log at logPath over connection, one batch
// and commit each, and rewrites the log to hold the records still failing. Everything the
// rewrite needs is made sure of before the first statement: the log is a regular file (a
// link is followed: its target is rewritten, the link kept), a copy of it is kept at the
// first free name of PATH.1, PATH.2 ..., the new log can be created beside it, and the
// journal table takes the records' marks (target asks it). Each record is marked inside
// its own transaction, so a rerun stopped at any point and started again on the same log
// sends no record twice. Prints a line per record and a summary on out. Returns the exit
// status: 0 when the log is empty afterwards, 3 when it is not, 2 when the log can't be
// read or rewritten (nothing was sent), 1 when the rerun could not go to its end (the log is
// then left as it was, and the next rerun goes on where this one stopped).
int RerunErrorLog(Connection& connection, LoadTarget& target, const std::string& logPath,
                  const std::atomic<int>& runState, std::ostream& out, std::ostream& err);

} // namespace odbcrun
