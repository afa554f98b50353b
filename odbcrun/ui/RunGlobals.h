#pragma once

#include <atomic>
#include <string>

// The wizard's process-wide run values. The run itself receives them as parameters.

// -1 no run, 0 a run goes on, 1 a stop was requested, 2 the run stops itself because its
// connection is gone (any value above 0 means stop).
extern std::atomic<int> g_nRunState;
// Failed statements go to the log without the statement error dialog.
extern std::atomic<bool> g_bIgnoreErrors;
// The error log; empty for none. Written on the user-interface thread outside a run.
extern std::u16string g_strErrorLogPath;
// The largest size in bytes of the listed scripts that are not data files, measured when
// the script list page is built.
extern long long g_nMaxScriptSize;
