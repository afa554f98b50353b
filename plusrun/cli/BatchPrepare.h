#pragma once

#include "plusrun/cli/BatchOptions.h"

#include <ostream>

namespace plusrun {

struct BatchLoad;

// Everything before the first script runs: the scripts COMMIT_ALL.bat names, the client,
// the logon, where the load starts and the session log. The scripts it skips are printed.
// False, with the reason on err, when the load must not start.
bool PrepareBatchLoad(const BatchOptions& options, BatchLoad& load, std::ostream& out,
                      std::ostream& err);

} // namespace plusrun
