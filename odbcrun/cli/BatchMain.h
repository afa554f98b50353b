#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace odbcrun {

// The headless batch mode: odbcrun --batch [options] LIST (and --help, --version).
// args are the arguments after the program name. It reads the command line into a load
// plan, prepares the load (error log, journal, resume), runs it and reports how it ended.
// Rows and the summary go to out, progress and messages to err. Returns the exit status:
// 0 all found and all succeeded, 1 a failed statement or a missing or unreadable entry, 2 a
// usage error, a failed connection, a failed create or use statement, an error log that
// can't be written, a journal that can't be resumed or written, or a connection lost
// during the run, 130 after Ctrl-C (SIGINT) and 143 after SIGTERM. Never calls exit,
// except when a cancelled statement never comes back (EndUnanswered).
int OdbcRunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

// The first argument that selects the batch mode: --batch, --help or --version.
bool IsBatchModeArgument(const std::string& arg);

} // namespace odbcrun
