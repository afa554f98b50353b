#pragma once

#include "odbcrun/cli/BatchOptions.h"
#include "odbcrun/core/load/LoadPlan.h"

#include <string>

namespace odbcrun {

// The load the command line asks for. The list file is read (unless an error log is
// rerun instead) and the error log tried. False, with the reason in error, when the list
// can't be loaded or the error log can't be written.
bool PlanFromOptions(const BatchOptions& options, odbcrun::LoadPlan& plan, std::string& error);

} // namespace odbcrun
