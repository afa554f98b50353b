/*
 * Runs the batch mode end to end: it parses the arguments, answers help or version at once, and
 * otherwise prepares and runs a load on the process stop flag.
 */
#include "plusrun/cli/BatchMain.h"

#include "ProjectVersion.h"
#include "common/cli/UsageError.h"
#include "plusrun/cli/BatchExit.h"
#include "plusrun/cli/BatchLoad.h"
#include "plusrun/cli/BatchOptions.h"
#include "plusrun/cli/BatchPrepare.h"
#include "plusrun/cli/BatchRun.h"
#include "plusrun/sys/StopRun.h"

namespace plusrun {

int PlusrunBatchMain(const std::vector<std::string>& args, std::ostream& out, std::ostream& err) {
    BatchOptions options;
    // Arguments that fail to parse mean nothing ran.
    if (!common::ReadCommandLine(ParseBatchOptions, args, options, err, "plusrun"))
        return plusrun::kExitNothingRan;
    if (options.m_action == BatchOptions::HELP) {
        out << kBatchUsage;
        return plusrun::kExitDone;
    }
    if (options.m_action == BatchOptions::VERSION) {
        out << "plusrun " PROJECT_VERSION_TEXT "\n";
        return plusrun::kExitDone;
    }

    // g_bStopRun is the flag that RunBatchLoad later resets and hands to InterruptStop.
    plusrun::BatchLoad load(out, err, g_bStopRun);
    // A failed preparation runs no script, and its reason is already on err.
    if (!plusrun::PrepareBatchLoad(options, load, out, err))
        return plusrun::kExitNothingRan;
    return plusrun::RunBatchLoad(load, out, err);
}

} // namespace plusrun
