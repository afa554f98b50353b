#pragma once

#include <atomic>
#include <string>

namespace odbcrun {

// The wizard's process-wide run values. The run itself receives them as parameters; what
// a load is (its list, connection, database, log and journal) passes from page to page in
// the host's load plan.

// -1 no run, 0 a run goes on, 1 a stop was requested, 2 the run stops itself because its
// connection is gone (any value above 0 means stop).
extern std::atomic<int> g_nRunState;
// Failed statements go to the log without the statement error dialog. Set from the load
// plan as a run starts; the statement error dialog changes it during the run.
extern std::atomic<bool> g_bIgnoreErrors;
// The error log the script list page was last left with; empty for none. The run takes
// its log from the load plan.
extern std::u16string g_strErrorLogPath;
// The largest size in bytes of the listed scripts that are not data files, measured when
// the script list page is built. The reader streams each script to its end, so the run
// takes no bound or buffer size from it.
extern long long g_nMaxScriptSize;

} // namespace odbcrun
