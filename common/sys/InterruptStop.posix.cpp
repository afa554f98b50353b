#include "common/sys/InterruptStop.h"

#include <atomic>
#include <cerrno>
#include <csignal>
#include <fcntl.h>
#include <thread>
#include <unistd.h>

namespace common {

namespace {

using SignalFn = void (*)(void*);

static_assert(std::atomic<int>::is_always_lock_free && std::atomic<bool>::is_always_lock_free &&
                  std::atomic<SignalFn>::is_always_lock_free &&
                  std::atomic<void*>::is_always_lock_free,
              "the signal handler may only touch lock-free atomics");

constexpr char kCancel = 'c';
constexpr char kQuit = 'q';

std::atomic<SignalFn> g_requestStop{nullptr};
std::atomic<void*> g_requestStopContext{nullptr};
std::atomic<SignalFn> g_stopAtOnce{nullptr};
std::atomic<void*> g_stopAtOnceContext{nullptr};
std::atomic<int> g_nInterrupts{0};
std::atomic<int> g_nLastSignal{0};
std::atomic<bool> g_bStoppedAtOnce{false};
std::atomic<bool> g_bCancelGiven{false};
// The watcher's pipe; -1 without one.
std::atomic<int> g_nWakeFd{-1};
std::atomic<const char*> g_program{""};
std::atomic<const char*> g_firstNotice{nullptr};
std::atomic<const char*> g_atOnceNotice{nullptr};
struct sigaction g_previousInt;
struct sigaction g_previousTerm;
struct sigaction g_previousHup;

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
    for (const char* part : {g_program.load(), ": ", NameOf(signal), ": ", notice, "\n"}) {
        if (write(STDERR_FILENO, part, Length(part)) < 0)
            return;
    }
}
bool g_bHupHandled = false;

void Call(const std::atomic<SignalFn>& fn, const std::atomic<void*>& context) {
    if (const SignalFn f = fn.load())
        f(context.load());
}

extern "C" void OnInterrupt(int signal) {
    const int saved = errno;
    g_nLastSignal = signal;
    Call(g_requestStop, g_requestStopContext);
    if (++g_nInterrupts > 1 || signal != SIGINT) {
        const bool first = !g_bStoppedAtOnce.exchange(true);
        if (first)
            Notify(signal, g_atOnceNotice);
        // Every time, not only the first: it also reaches what started since.
        Call(g_stopAtOnce, g_stopAtOnceContext);
        if (first && g_bCancelGiven) {
            if (const int fd = g_nWakeFd.load(); fd != -1 && write(fd, &kCancel, 1) < 0) {
            }
            struct sigaction dfl {};
            dfl.sa_handler = SIG_DFL;
            sigaction(SIGINT, &dfl, nullptr);
        }
    } else {
        Notify(signal, g_firstNotice);
    }
    errno = saved;
}

} // namespace

struct InterruptStop::Watcher {
    std::function<void()> cancel;
    // The watcher is inside cancel, which may wait on a server that no longer answers.
    std::atomic<bool> bCancelling{false};
    int pipe[2] = {-1, -1};
    std::thread thread;

    void Watch() {
        char c = 0;
        while (read(pipe[0], &c, 1) == 1 || errno == EINTR) {
            if (c == kQuit)
                return;
            if (c == kCancel) {
                bCancelling = true;
                cancel();
                bCancelling = false;
            }
            c = 0;
        }
    }
};

InterruptStop::InterruptStop(InterruptActions actions) {
    g_nInterrupts = 0;
    g_nLastSignal = 0;
    g_bStoppedAtOnce = false;
    g_requestStop = actions.requestStop.fn;
    g_requestStopContext = actions.requestStop.context;
    g_stopAtOnce = actions.stopAtOnce.fn;
    g_stopAtOnceContext = actions.stopAtOnce.context;
    g_bCancelGiven = static_cast<bool>(actions.cancel);
    g_program = actions.program;
    g_firstNotice = actions.firstNotice;
    g_atOnceNotice = actions.atOnceNotice;
    if (actions.cancel) {
        m_watcher = std::make_unique<Watcher>();
        m_watcher->cancel = std::move(actions.cancel);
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
    g_requestStop = nullptr;
    g_firstNotice = nullptr;
    g_atOnceNotice = nullptr;
    g_stopAtOnce = nullptr;
    g_nWakeFd = -1;
    if (!m_watcher)
        return;
    if (m_watcher->thread.joinable()) {
        if (m_watcher->bCancelling) {
            // Still waiting on the driver: left to it, with what it reads, for the rest of
            // the process.
            m_watcher->thread.detach();
            m_watcher.release();
            return;
        }
        if (write(m_watcher->pipe[1], &kQuit, 1) < 0) {
        }
        m_watcher->thread.join();
    }
    for (const int fd : m_watcher->pipe) {
        if (fd != -1)
            close(fd);
    }
}

bool InterruptStop::Interrupted() const {
    return g_nInterrupts > 0;
}

bool InterruptStop::StoppedAtOnce() const {
    return g_bStoppedAtOnce;
}

int InterruptStop::ExitStatus() const {
    const int signal = g_nLastSignal;
    return 128 + (signal == SIGTERM || signal == SIGHUP ? signal : SIGINT);
}

const char* InterruptStop::SignalName() const {
    return NameOf(g_nLastSignal);
}

} // namespace common
