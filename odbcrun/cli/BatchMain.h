#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace odbcrun {

// The headless batch mode: odbcrun --batch [options] LIST (and --help, --version).
// args are the arguments after the program name. It reads the command line into a load
// plan, prepares the load (error log, journal, resume), runs it and reports how it ended.
// Rows and the summary go to out, progress and messages to err. Returns the exit status
// (common/core/ExitStatus.h): 0 all found and all succeeded; 1 stopped before the end (a
// stop on error, a lost connection, a closed output); 2 did not start (usage, a failed
// connection, a failed create or use statement, an error log that can't be written, a
// journal that can't be resumed or written); 3 completed, but a statement failed or an
// entry was missing or unreadable; 130, 143, 129 after Ctrl-C, SIGTERM, SIGHUP. Never
// calls exit, except when a cancelled statement never comes back (EndUnanswered).
int OdbcRunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace odbcrun
