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

using namespace odbcrun;

namespace {

// Deep enough to overflow any thread's stack; the condition keeps the compiler from
// seeing an endless recursion.
volatile int g_nDepthLimit = 1 << 30;

int Recurse(int depth) {
    volatile char frame[1024];
    frame[0] = static_cast<char>(depth);
    if (depth > g_nDepthLimit)
        return frame[0];
    return Recurse(depth + 1) + frame[0];
}

struct Crash {
    const char* name;
    std::function<void()> crash;
    int signal;
};

// Runs crash in a child with the crash report installed (writing into a pipe instead of
// the system log); returns the reports it wrote, the signal that ended it (0 when it was
// not killed by one) and its process id.
struct ChildEnd {
    std::string reports;
    int signal;
    pid_t pid;
};

ChildEnd CrashInChild(const std::function<void()>& crash) {
    int fds[2];
    if (pipe(fds) != 0)
        return {"pipe failed", 0, 0};
    const pid_t child = fork();
    if (child == 0) {
        close(fds[0]);
        InstallCrashReport(fds[1]);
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
    return {reports, WIFSIGNALED(status) ? WTERMSIG(status) : 0, child};
}

// An exception no one catches: it leaves its thread's function.
void ThrowUncaught() {
    std::thread([] { throw std::runtime_error("unhandled"); }).join();
}

TEST(CrashReportTest, EachCrashIsReportedOnceThenEndsTheProcessAsBefore) {
    const Crash crashes[] = {
        {"segv", [] { std::raise(SIGSEGV); }, SIGSEGV},
        {"bus", [] { std::raise(SIGBUS); }, SIGBUS},
        {"ill", [] { std::raise(SIGILL); }, SIGILL},
        {"fpe", [] { std::raise(SIGFPE); }, SIGFPE},
        {"abort", [] { std::abort(); }, SIGABRT},
        // terminate reports, then aborts: a second crash that writes nothing.
        {"terminate", [] { ThrowUncaught(); }, SIGABRT},
        // A stack overflow leaves no stack to report on but the handlers' own.
        {"stack overflow", [] { Recurse(0); }, SIGSEGV},
        {"stack overflow of a worker",
         [] {
             std::thread([] {
                 UseCrashStackOnThisThread();
                 Recurse(0);
             }).join();
         },
         SIGSEGV},
    };
    for (const Crash& c : crashes) {
        const ChildEnd end = CrashInChild(c.crash);
        EXPECT_EQ(end.reports, CrashRecord(end.pid)) << c.name;
        EXPECT_EQ(end.signal, c.signal) << c.name;
    }
}

TEST(CrashReportTest, AProcessThatDoesNotCrashReportsNothing) {
    const ChildEnd end = CrashInChild([] {});
    EXPECT_EQ(end.reports, "");
    EXPECT_EQ(end.signal, 0);
}

TEST(CrashReportTest, TheRecordIsOneErrorOfTheSourceLanternfish) {
    EXPECT_EQ(CrashRecord(42),
              "<11>Lanternfish[42]: Internal shell error. Please contact software developers.");
}

} // namespace
