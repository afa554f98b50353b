#include "common/sys/InterruptStop.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace common {

namespace {

using SignalFn = void (*)(void*);

// Windows calls the console's handler on a thread of its own; the state it shares with the
// run stays in atomics, as the POSIX signal handler's does.
std::atomic<SignalFn> g_requestStop{nullptr};
std::atomic<void*> g_requestStopContext{nullptr};
std::atomic<SignalFn> g_stopAtOnce{nullptr};
std::atomic<void*> g_stopAtOnceContext{nullptr};
std::atomic<int> g_nInterrupts{0};
std::atomic<bool> g_bStoppedAtOnce{false};
std::atomic<bool> g_bCancelGiven{false};
// After the cancel was asked for, the next Ctrl-C ends the process as it would have.
std::atomic<bool> g_bEndNext{false};
// The watcher's event; null without one.
std::atomic<HANDLE> g_wake{nullptr};
std::atomic<const char*> g_program{""};
std::atomic<const char*> g_firstNotice{nullptr};
std::atomic<const char*> g_atOnceNotice{nullptr};

void Notify(const char* notice) {
    if (notice == nullptr)
        return;
    const HANDLE err = GetStdHandle(STD_ERROR_HANDLE);
    for (const char* part : {g_program.load(), ": Ctrl-C: ", notice, "\n"}) {
        DWORD written = 0;
        if (!WriteFile(err, part, static_cast<DWORD>(lstrlenA(part)), &written, nullptr))
            return;
    }
}

// Set while no stop is installed. Windows ends a process whose console closes as soon as
// its handler returns, so the handler waits for the run's end up to the system's grace.
HANDLE RunEnded() {
    static const HANDLE ended = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    return ended;
}
constexpr DWORD kClosingGraceMs = 4500;

void Call(const std::atomic<SignalFn>& fn, const std::atomic<void*>& context) {
    if (const SignalFn f = fn.load())
        f(context.load());
}

// Ctrl-C and Ctrl-Break ask the run to stop, the second stops it at once; closing the
// console, logging off and shutting down count as that second one.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (g_bEndNext)
        return FALSE;
    Call(g_requestStop, g_requestStopContext);
    const bool closing = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
    if (++g_nInterrupts > 1 || closing) {
        const bool first = !g_bStoppedAtOnce.exchange(true);
        if (first)
            Notify(g_atOnceNotice);
        Call(g_stopAtOnce, g_stopAtOnceContext);
        if (first && g_bCancelGiven) {
            if (const HANDLE wake = g_wake.load())
                SetEvent(wake);
            g_bEndNext = true;
        }
    } else {
        Notify(g_firstNotice);
    }
    if (closing && RunEnded() != nullptr)
        WaitForSingleObject(RunEnded(), kClosingGraceMs);
    return TRUE;
}

} // namespace

struct InterruptStop::Watcher {
    std::function<void()> cancel;
    // The watcher is inside cancel, which may wait on a server that no longer answers.
    std::atomic<bool> bCancelling{false};
    std::atomic<bool> bQuit{false};
    HANDLE wake = nullptr;
    std::thread thread;

    void Watch() {
        while (WaitForSingleObject(wake, INFINITE) == WAIT_OBJECT_0 && !bQuit) {
            bCancelling = true;
            cancel();
            bCancelling = false;
        }
    }
};

InterruptStop::InterruptStop(InterruptActions actions) {
    g_nInterrupts = 0;
    g_bStoppedAtOnce = false;
    g_bEndNext = false;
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
        m_watcher->wake = CreateEventW(nullptr, FALSE, FALSE, nullptr);
        if (m_watcher->wake) {
            g_wake = m_watcher->wake;
            m_watcher->thread = std::thread([w = m_watcher.get()] { w->Watch(); });
        }
    }
    if (RunEnded() != nullptr)
        ResetEvent(RunEnded());
    SetConsoleCtrlHandler(OnConsoleEvent, TRUE);
}

InterruptStop::~InterruptStop() {
    SetConsoleCtrlHandler(OnConsoleEvent, FALSE);
    if (RunEnded() != nullptr)
        SetEvent(RunEnded());
    g_requestStop = nullptr;
    g_firstNotice = nullptr;
    g_atOnceNotice = nullptr;
    g_stopAtOnce = nullptr;
    g_wake = nullptr;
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
        m_watcher->bQuit = true;
        SetEvent(m_watcher->wake);
        m_watcher->thread.join();
    }
    if (m_watcher->wake)
        CloseHandle(m_watcher->wake);
}

bool InterruptStop::Interrupted() const {
    return g_nInterrupts > 0;
}

bool InterruptStop::StoppedAtOnce() const {
    return g_bStoppedAtOnce;
}

// Windows has no signals to tell apart: every stop is a Ctrl-C's, with its status.
int InterruptStop::ExitStatus() const {
    return 128 + SIGINT;
}

const char* InterruptStop::SignalName() const {
    return "Ctrl-C";
}

} // namespace common
