#include "odbcrun/sys/CrashReport.h"

#include <csignal>
#include <cstring>
#include <exception>
#include <functional>
#include <gtest/gtest.h>
#include <stdexcept>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>

namespace {

int g_reportFd = -1;

void WritePart(const char* part) {
    const ssize_t written = write(g_reportFd, part, std::strlen(part));
    (void)written;
}

// Writes the report into the test's pipe, as the system log would keep it. It runs in a
// signal handler, so it only writes (no allocation).
void WriteToPipe(const char* source, const char* text) {
    WritePart(source);
    WritePart("|");
    WritePart(text);
    WritePart("\n");
}

struct Crash {
    const char* name;
    std::function<void()> crash;
    int signal;
};

// Runs crash in a child with the crash report installed; returns the reports it wrote and
// the signal that ended it (0 when it was not killed by one).
std::pair<std::string, int> CrashInChild(const std::function<void()>& crash) {
    int fds[2];
    if (pipe(fds) != 0)
        return {"pipe failed", 0};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        g_reportFd = fds[1];
        InstallCrashReport(WriteToPipe);
        crash();
        _exit(0);
    }
    close(fds[1]);
    std::string reports;
    char buffer[256];
    ssize_t got;
    while ((got = read(fds[0], buffer, sizeof buffer)) > 0)
        reports.append(buffer, static_cast<size_t>(got));
    close(fds[0]);
    int status = 0;
    waitpid(child, &status, 0);
    return {reports, WIFSIGNALED(status) ? WTERMSIG(status) : 0};
}

// An exception no one catches: it leaves its thread's function.
void ThrowUncaught() {
    std::thread([] { throw std::runtime_error("unhandled"); }).join();
}

TEST(CrashReportTest, EachCrashIsReportedOnceThenEndsTheProcessAsBefore) {
    const std::string report =
        "Lanternfish|Internal shell error. Please contact software developers.\n";
    const Crash crashes[] = {
        {"segv", [] { std::raise(SIGSEGV); }, SIGSEGV},
        {"bus", [] { std::raise(SIGBUS); }, SIGBUS},
        {"ill", [] { std::raise(SIGILL); }, SIGILL},
        {"fpe", [] { std::raise(SIGFPE); }, SIGFPE},
        {"abort", [] { std::abort(); }, SIGABRT},
        // terminate reports, then aborts: a second crash that writes nothing.
        {"terminate", [] { ThrowUncaught(); }, SIGABRT},
    };
    for (const Crash& c : crashes) {
        const auto [reports, signal] = CrashInChild(c.crash);
        EXPECT_EQ(reports, report) << c.name;
        EXPECT_EQ(signal, c.signal) << c.name;
    }
}

TEST(CrashReportTest, AProcessThatDoesNotCrashReportsNothing) {
    const auto [reports, signal] = CrashInChild([] {});
    EXPECT_EQ(reports, "");
    EXPECT_EQ(signal, 0);
}

} // namespace
