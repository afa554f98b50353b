/*
 * Installs one handler for SIGINT, SIGTERM and, when asked, SIGHUP, and restores the earlier
 * handlers on destruction. The handler records the signal, takes a StopAnswer from TakeStop,
 * writes its notice to standard error, and may call StopAtOnce or wake the watcher. The watcher
 * thread blocks on a pipe and runs the cancel action for each cancel byte it reads, until a quit
 * byte or a closed pipe ends it. The handler and the rest of the program share only atomics and
 * the saved handlers.
 */
#include "common/sys/InterruptSignals.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace common {

using namespace interrupt;

namespace {

// The single bytes sent down the watcher's pipe: one asks it to run the cancel action, the other
// makes Watch return.
constexpr char kCancel = 'c';
constexpr char kQuit = 'q';

// Zero until a signal arrives, so ExitStatus and SignalName then report Ctrl-C.
std::atomic<int> g_nLastSignal{0};
// The watcher's pipe; -1 without one.
std::atomic<int> g_nWakeFd{-1};
struct sigaction g_previousInt;
struct sigaction g_previousTerm;
struct sigaction g_previousHup;
bool g_bHupHandled = false;

const char* NameOf(int signal) {
    switch (signal) {
    case SIGTERM:
        return "SIGTERM";
    case SIGHUP:
        return "SIGHUP";
    default:
        return "Ctrl-C";
    }
}

std::size_t Length(const char* text) {
    std::size_t n = 0;
    while (text[n] != '\0')
        ++n;
    return n;
}

// "PROGRAM: SIGNAL: notice" on standard error, with write() only: a handler may not use
// streams or allocate.
void Notify(int signal, const char* notice) {
    if (notice == nullptr)
        return;
    // Pieces go out in order, and the first failed write drops the rest of the notice.
    for (const char* part : {g_program.load(), ": ", NameOf(signal), ": ", notice, "\n"}) {
        if (write(STDERR_FILENO, part, Length(part)) < 0)
            return;
    }
}

extern "C" void OnInterrupt(int signal) {
    // write and sigaction may change errno, and the interrupted code may still be reading it.
    const int saved = errno;
    g_nLastSignal = signal;
    // True for SIGTERM and SIGHUP, false for Ctrl-C.
    const StopAnswer answer = TakeStop(signal != SIGINT);
    Notify(signal, answer.notice);
    if (answer.bAtOnce)
        StopAtOnce();
    if (answer.bWakeWatcher) {
        if (const int fd = g_nWakeFd.load(); fd != -1 && write(fd, &kCancel, 1) < 0) {
        }
        // With SIGINT back to its default action, a further Ctrl-C ends the process.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGINT, &dfl, nullptr);
    }
    errno = saved;
}

} // namespace

struct InterruptStop::Watcher : WatcherBase {
    int pipe[2] = {-1, -1};

    ~Watcher() override {
        for (const int fd : pipe) {
            if (fd != -1)
                close(fd);
        }
    }
    void WakeToQuit() override {
        if (write(pipe[1], &kQuit, 1) < 0) {
        }
    }

    void Watch() {
        char c = 0;
        // A read cut short by a signal loops again, and a read returning 0 after the write end
        // closes ends the loop.
        while (read(pipe[0], &c, 1) == 1 || errno == EINTR) {
            if (c == kQuit)
                return;
            if (c == kCancel)
                RunCancel();
            // Cleared so a read that fails with EINTR does not repeat the last byte.
            c = 0;
        }
    }
};

InterruptStop::InterruptStop(InterruptActions actions) {
    g_nLastSignal = 0;
    SetActions(actions);
    if (actions.cancel) {
        m_watcher = std::make_unique<Watcher>();
        m_watcher->cancel = std::move(actions.cancel);
        // If the pipe cannot be made, no thread starts and the wake descriptor stays -1, so the
        // handler writes nothing.
        if (pipe2(m_watcher->pipe, O_CLOEXEC) == 0) {
            g_nWakeFd = m_watcher->pipe[1];
            m_watcher->thread = std::thread([w = m_watcher.get()] { w->Watch(); });
        }
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    sigaddset(&action.sa_mask, SIGHUP);
    // Interrupted system calls resume, so the step in progress finishes unless the program's
    // actions end it.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
    g_bHupHandled = false;
    // A hang-up whose earlier disposition was ignore stays ignored.
    if (actions.bHangUp && sigaction(SIGHUP, nullptr, &g_previousHup) == 0 &&
        g_previousHup.sa_handler != SIG_IGN) {
        sigaction(SIGHUP, &action, nullptr);
        g_bHupHandled = true;
    }
}

InterruptStop::~InterruptStop() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    if (g_bHupHandled)
        sigaction(SIGHUP, &g_previousHup, nullptr);
    ClearActions();
    g_nWakeFd = -1;
    if (m_watcher && !m_watcher->End())
        m_watcher.release();
}

int InterruptStop::ExitStatus() const {
    const int signal = g_nLastSignal;
    // SIGTERM (15) gives 143, and SIGHUP (1) gives 129. SIGINT and no signal at all both give 130.
    return 128 + (signal == SIGTERM || signal == SIGHUP ? signal : SIGINT);
}

const char* InterruptStop::SignalName() const {
    return NameOf(g_nLastSignal);
}

} // namespace common
