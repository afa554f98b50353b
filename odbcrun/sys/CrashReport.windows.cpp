#include "odbcrun/sys/CrashReport.h"

#include <windows.h>

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <cwchar>
#include <exception>
#include <io.h>

namespace odbcrun {

namespace {

constexpr wchar_t kSource[] = L"Lanternfish";
constexpr wchar_t kText[] = L"Internal shell error. Please contact software developers.";
// Room for the filter and the event log's calls when a thread's stack overflows.
constexpr ULONG kCrashStackSize = 64 * 1024;

// Made at installation; the filter reads them only.
std::atomic<int> g_nReportFd{-1};
char g_szRecord[256];
size_t g_nRecordLength = 0;
// Set by the first report; a crash of the report itself or a second crash writes nothing.
std::atomic<bool> g_bCrashReported{false};

void WriteToStandardOutput(const char* text) {
    DWORD written = 0;
    WriteFile(GetStdHandle(STD_OUTPUT_HANDLE), text, static_cast<DWORD>(std::strlen(text)),
              &written, nullptr);
}

void ReportToEventLog(const wchar_t* source, DWORD id, WORD category, WORD type,
                      const wchar_t* text) {
    const HANDLE log = RegisterEventSourceW(nullptr, source);
    if (log == nullptr) {
        WriteToStandardOutput("Could not register the event source.\n");
        return;
    }
    // The event's one string: at most 254 characters and its end.
    wchar_t buffer[255] = L"";
    std::wcsncpy(buffer, text, 254);
    const wchar_t* strings[] = {buffer};
    if (!ReportEventW(log, type, category, id, nullptr, 1, 0, strings, nullptr))
        WriteToStandardOutput("Could not report the event.\n");
    DeregisterEventSource(log);
}

void ReportOnce() {
    if (g_bCrashReported.exchange(true))
        return;
    const int fd = g_nReportFd.load();
    if (fd >= 0) {
        const int written = _write(fd, g_szRecord, static_cast<unsigned>(g_nRecordLength));
        (void)written;
        return;
    }
    ReportToEventLog(kSource, 0, 0, EVENTLOG_ERROR_TYPE, kText);
}

// Shows nothing and recovers nothing: the system's own crash handling follows.
LONG WINAPI CrashFilter(EXCEPTION_POINTERS*) {
    ReportOnce();
    return EXCEPTION_CONTINUE_SEARCH;
}

extern "C" void OnAbortSignal(int) {
    ReportOnce();
    // The C runtime took the handler back on entry; returning ends the process as abort does.
}

void OnTerminate() {
    ReportOnce();
    std::abort();
}

} // namespace

std::string CrashRecord(int pid) {
    return "<11>Lanternfish[" + std::to_string(pid) +
           "]: Internal shell error. Please contact software developers.";
}

void UseCrashStackOnThisThread() {
    ULONG size = kCrashStackSize;
    SetThreadStackGuarantee(&size);
}

void InstallCrashReport(int fd) {
    SetUnhandledExceptionFilter(CrashFilter);
    const std::string record = CrashRecord(static_cast<int>(GetCurrentProcessId()));
    g_nRecordLength = std::min(record.size(), sizeof g_szRecord);
    std::memcpy(g_szRecord, record.data(), g_nRecordLength);
    g_nReportFd = fd;

    UseCrashStackOnThisThread();
    // Neither an uncaught C++ exception nor abort reaches the filter: both end in SIGABRT.
    std::set_terminate(OnTerminate);
    std::signal(SIGABRT, OnAbortSignal);
}

} // namespace odbcrun
