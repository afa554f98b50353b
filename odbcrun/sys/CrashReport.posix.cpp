#include "odbcrun/sys/CrashReport.h"

#include <algorithm>
#include <atomic>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <exception>
#include <memory>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

namespace odbcrun {

namespace {

constexpr int kSignals[] = {SIGSEGV, SIGBUS, SIGILL, SIGFPE, SIGABRT};
// Room for the handler and what it calls, on top of the system's minimum.
constexpr size_t kCrashStackSize = 64 * 1024;

static_assert(std::atomic<bool>::is_always_lock_free && std::atomic<int>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

// Made at installation; the handler reads them only.
std::atomic<int> g_nReportFd{-1};
char g_szRecord[256];
size_t g_nRecordLength = 0;
// Set by the first report; a crash of the report itself or a second crash writes nothing.
std::atomic<bool> g_bCrashReported{false};

void ReportOnce() {
    if (g_bCrashReported.exchange(true))
        return;
    const int fd = g_nReportFd.load();
    if (fd >= 0) {
        const ssize_t written = write(fd, g_szRecord, g_nRecordLength);
        (void)written;
    }
}

extern "C" void OnCrashSignal(int signal) {
    ReportOnce();
    // The default came back on entry (SA_RESETHAND): the signal, raised again, ends the
    // process as it would have without the report once this handler returns.
    raise(signal);
}

void OnTerminate() {
    ReportOnce();
    // abort raises SIGABRT, which now only restores the default and re-raises.
    std::abort();
}

int OpenSystemLog() {
    const int fd = socket(AF_UNIX, SOCK_DGRAM | SOCK_CLOEXEC, 0);
    if (fd < 0)
        return -1;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, "/dev/log", sizeof address.sun_path - 1);
    if (connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0) {
        close(fd);
        return -1;
    }
    return fd;
}

// A thread's signal stack, given back to the system when the thread ends.
struct CrashStack {
    std::unique_ptr<char[]> m_stack;
    ~CrashStack() {
        if (!m_stack)
            return;
        stack_t off{};
        off.ss_flags = SS_DISABLE;
        sigaltstack(&off, nullptr);
    }
};

} // namespace

std::string CrashRecord(int pid) {
    return "<11>Lanternfish[" + std::to_string(pid) +
           "]: Internal shell error. Please contact software developers.";
}

void UseCrashStackOnThisThread() {
    thread_local CrashStack crashStack;
    if (crashStack.m_stack)
        return;
    const size_t size = static_cast<size_t>(SIGSTKSZ) + kCrashStackSize;
    crashStack.m_stack = std::make_unique<char[]>(size);
    stack_t stack{};
    stack.ss_sp = crashStack.m_stack.get();
    stack.ss_size = size;
    sigaltstack(&stack, nullptr);
}

void InstallCrashReport(int fd) {
    const std::string record = CrashRecord(getpid());
    g_nRecordLength = std::min(record.size(), sizeof g_szRecord);
    std::memcpy(g_szRecord, record.data(), g_nRecordLength);
    g_nReportFd = fd >= 0 ? fd : OpenSystemLog();

    UseCrashStackOnThisThread();
    std::set_terminate(OnTerminate);
    for (const int signal : kSignals) {
        struct sigaction action = {};
        action.sa_handler = OnCrashSignal;
        sigemptyset(&action.sa_mask);
        action.sa_flags = SA_ONSTACK | SA_RESETHAND;
        sigaction(signal, &action, nullptr);
    }
}

} // namespace odbcrun
