#include "odbcrun/sys/CrashReport.h"

#include <atomic>
#include <csignal>
#include <cstdlib>
#include <exception>
#include <syslog.h>

namespace {

constexpr const char* kSource = "Lanternfish";
constexpr const char* kText = "Internal shell error. Please contact software developers.";
constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};

std::atomic<CrashReportWriter> g_pfnWriter{nullptr};
// Set by the first report; a crash of the report itself or a second crash writes nothing.
std::atomic<bool> g_bCrashReported{false};

void ReportOnce() {
    if (g_bCrashReported.exchange(true))
        return;
    if (const CrashReportWriter writer = g_pfnWriter.load())
        writer(kSource, kText);
}

void OnCrashSignal(int signal) {
    ReportOnce();
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

void OnTerminate() {
    ReportOnce();
    // abort raises SIGABRT, which now only restores the default and re-raises.
    std::abort();
}

} // namespace

void WriteSystemLog(const char* source, const char* text) {
    openlog(source, LOG_PID, LOG_USER);
    syslog(LOG_ERR, "%s", text);
    closelog();
}

void InstallCrashReport(CrashReportWriter writer) {
    g_pfnWriter = writer;
    std::set_terminate(OnTerminate);
    for (const int signal : kSignals) {
        struct sigaction action = {};
        action.sa_handler = OnCrashSignal;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}
