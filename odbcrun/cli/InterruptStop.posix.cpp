/*
 * Installs a SIGINT and SIGTERM handler for the object's lifetime. The handler touches only
 * lock-free atomics and writes one byte to a pipe, and a watcher thread reading that pipe calls
 * onCancel outside signal context. Handler and object share file-scope globals, so only one object
 * may live at a time. The constructor resets them before installing the handler, and the
 * destructor restores the previous handlers before clearing them.
 */
#include "odbcrun/cli/InterruptStop.h"

#include <csignal>
#include <fcntl.h>
#include <unistd.h>

namespace {

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

constexpr char kCancel = 'c';
constexpr char kQuit = 'q';

std::atomic<std::atomic<int>*> g_pRunState{nullptr};
std::atomic<int> g_nInterrupts{0};
std::atomic<int> g_nLastSignal{0};
std::atomic<bool> g_bCancelled{false};
std::atomic<int> g_nWakeFd{-1};
struct sigaction g_previousInt;
struct sigaction g_previousTerm;

extern "C" void OnInterrupt(int signal) {
    // write and sigaction may change errno, which the interrupted code could be about to read.
    const int saved = errno;
    g_nLastSignal = signal;
    if (std::atomic<int>* runState = g_pRunState.load()) {
        *runState = 1;
    }
    // Cancels on the second interrupt, or on the first when it is SIGTERM.
    if (++g_nInterrupts > 1 || signal == SIGTERM) {
        // The exchange lets only the first such signal wake the watcher, so onCancel runs at most
        // once.
        if (!g_bCancelled.exchange(true)) {
            const int fd = g_nWakeFd.load();
            if (fd != -1 && write(fd, &kCancel, 1) < 0) {
            }
        }
        // A third Ctrl-C is the way out should even the cancel hang.
        struct sigaction dfl {};
        dfl.sa_handler = SIG_DFL;
        sigaction(SIGINT, &dfl, nullptr);
    }
    errno = saved;
}

} // namespace

InterruptStop::InterruptStop(std::atomic<int>& runState, std::function<void()> onCancel)
    : m_onCancel(std::move(onCancel)) {
    g_nInterrupts = 0;
    g_nLastSignal = 0;
    g_bCancelled = false;
    g_pRunState = &runState;
    // When the pipe can't be made, there is no watcher: signals still update the run state, but
    // onCancel is never called.
    if (pipe2(m_pipe, O_CLOEXEC) == 0) {
        g_nWakeFd = m_pipe[1];
        m_watcher = std::thread([this] { Watch(); });
    }
    struct sigaction action {};
    action.sa_handler = OnInterrupt;
    sigemptyset(&action.sa_mask);
    // Both signals are blocked while the handler runs, so it never interrupts itself.
    sigaddset(&action.sa_mask, SIGINT);
    sigaddset(&action.sa_mask, SIGTERM);
    // Interrupted system calls resume, so a statement being executed finishes unless it
    // is cancelled.
    action.sa_flags = SA_RESTART;
    sigaction(SIGINT, &action, &g_previousInt);
    sigaction(SIGTERM, &action, &g_previousTerm);
}

InterruptStop::~InterruptStop() {
    sigaction(SIGINT, &g_previousInt, nullptr);
    sigaction(SIGTERM, &g_previousTerm, nullptr);
    g_pRunState = nullptr;
    g_nWakeFd = -1;
    if (m_watcher.joinable()) {
        // Joining here would block on the driver call, so the thread is detached instead.
        // Returning early keeps both pipe ends open for it.
        if (m_bCancelling) {
            // Still waiting on the driver: left to it, with the pipe it reads.
            m_watcher.detach();
            return;
        }
        // The 'q' byte ends Watch so the join can return.
        if (write(m_pipe[1], &kQuit, 1) < 0) {
        }
        m_watcher.join();
    }
    for (const int fd : m_pipe) {
        if (fd != -1)
            close(fd);
    }
}

void InterruptStop::Watch() {
    char c = 0;
    // A read interrupted by a signal is retried. End of file or any other error ends the loop.
    while (read(m_pipe[0], &c, 1) == 1 || errno == EINTR) {
        if (c == kQuit)
            return;
        if (c == kCancel && m_onCancel) {
            m_bCancelling = true;
            m_onCancel();
            m_bCancelling = false;
        }
        // Reset so a retried read that fails with EINTR does not act on the previous byte again.
        c = 0;
    }
}

bool InterruptStop::Interrupted() const {
    return g_nInterrupts > 0;
}

bool InterruptStop::Cancelled() const {
    return g_bCancelled;
}

int InterruptStop::ExitStatus() const {
    // 128 plus the signal number: 143 after SIGTERM, and 130 otherwise.
    return 128 + (g_nLastSignal == SIGTERM ? SIGTERM : SIGINT);
}
