#pragma once

#include <ostream>
#include <string>
#include <vector>

namespace plusrun {

// The batch mode: what the wizard does from the first Next to the end, with a view that
// prints. args are the program's arguments without its name, the first one --batch,
// --help or --version. Rows, progress and a closing summary go to `out`, messages to
// `err`. It parses the arguments, prepares the load (BatchPrepare.h), runs it and reports
// (BatchRun.h). Returns the exit status: 0 every script ran cleanly; 1 the run stopped (a
// recognised error, a script SQL*Plus could not open, a client ended by a signal or not
// started, a log that could not be written, an output that was closed); 2 nothing ran;
// 3 every script ran but Oracle error lines appeared; 130 Ctrl-C; 143 SIGTERM. Never
// exits itself.
int PlusrunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err);

} // namespace plusrun
