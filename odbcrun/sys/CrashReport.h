#pragma once

#include <string>

namespace odbcrun {

// The last-chance report of a crash: one error record in the system log (Windows: the event
// log, event 0 of category 0, an error with the one string "Internal shell error. Please
// contact software developers.") under the source "Lanternfish", written once per process,
// after which the process dies as it would have.
// The record is made when the report is installed; a crash only writes it, which is safe
// inside a signal handler. The handlers run on a stack of their own, so that a stack
// overflow is reported too.

// Reports the first of std::terminate, SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT, then
// restores the default handling and raises the signal again (Windows: std::terminate,
// SIGABRT and any unhandled exception, through the unhandled-exception filter, which then
// leaves the crash to the system). The record goes to the system log's socket /dev/log (the
// event log), or, as CrashRecord's text, to the file descriptor fd when one is given. Install it
// before any other thread starts (the window system's too); the calling thread gets its signal
// stack.
void InstallCrashReport(int fd = -1);

// Gives the calling thread a signal stack of its own for as long as it runs (Windows: a
// stack guarantee), so that its stack overflow is reported as well.
void UseCrashStackOnThisThread();

// The record as the system log takes it: "<11>Lanternfish[pid]: Internal shell error.
// Please contact software developers." (facility user, priority error).
std::string CrashRecord(int pid);

} // namespace odbcrun
