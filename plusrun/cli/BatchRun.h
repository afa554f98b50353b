#pragma once

#include <ostream>

namespace plusrun {

struct BatchLoad;

// Runs a prepared load, the connection test first, while Ctrl-C, SIGTERM and a closed
// output stop it; then the end rows, a summary line and the log's end lines, and what was
// lost on err. Returns the exit status (BatchMain.h).
int RunBatchLoad(BatchLoad& load, std::ostream& out, std::ostream& err);

} // namespace plusrun
