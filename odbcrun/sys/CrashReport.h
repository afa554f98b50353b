#pragma once

// The last-chance report of a crash: one error record in the system log under the source
// "Lanternfish", written once per process, after which the process dies as it would have.

// Records one report. The program's writer is WriteSystemLog.
using CrashReportWriter = void (*)(const char* source, const char* text);

// One syslog record: ident source, priority LOG_ERR.
void WriteSystemLog(const char* source, const char* text);

// Reports the first of std::terminate, SIGSEGV, SIGBUS, SIGILL, SIGFPE and SIGABRT through
// writer, then restores the default handling and raises the signal again.
void InstallCrashReport(CrashReportWriter writer = WriteSystemLog);
