#include "common/sys/InterruptSignals.h"

#include <windows.h>

#include <atomic>
#include <csignal>
#include <thread>

namespace common {

using namespace interrupt;

namespace {

// Windows calls the console's handler on a thread of its own; the state it shares with the
// run stays in atomics, as the POSIX signal handler's does.
// After the cancel was asked for, the next Ctrl-C ends the process as it would have.
std::atomic<bool> g_bEndNext{false};
// The watcher's event; null without one.
std::atomic<HANDLE> g_wake{nullptr};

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

// Ctrl-C and Ctrl-Break ask the run to stop, the second stops it at once; closing the
// console, logging off and shutting down count as that second one.
BOOL WINAPI OnConsoleEvent(DWORD event) {
    if (g_bEndNext)
        return FALSE;
    const bool closing = event != CTRL_C_EVENT && event != CTRL_BREAK_EVENT;
    const StopAnswer answer = TakeStop(closing);
    Notify(answer.notice);
    if (answer.bAtOnce)
        StopAtOnce();
    if (answer.bWakeWatcher) {
        if (const HANDLE wake = g_wake.load())
            SetEvent(wake);
        g_bEndNext = true;
    }
    if (closing && RunEnded() != nullptr)
        WaitForSingleObject(RunEnded(), kClosingGraceMs);
    return TRUE;
}

} // namespace

struct InterruptStop::Watcher : WatcherBase {
    std::atomic<bool> bQuit{false};
    HANDLE wake = nullptr;

    ~Watcher() override {
        if (wake)
            CloseHandle(wake);
    }
    void WakeToQuit() override {
        bQuit = true;
        SetEvent(wake);
    }

    void Watch() {
        while (WaitForSingleObject(wake, INFINITE) == WAIT_OBJECT_0 && !bQuit)
            RunCancel();
    }
};

InterruptStop::InterruptStop(InterruptActions actions) {
    g_bEndNext = false;
    SetActions(actions);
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
    ClearActions();
    g_wake = nullptr;
    if (m_watcher && !m_watcher->End())
        m_watcher.release();
}

// Windows has no signals to tell apart: every stop is a Ctrl-C's, with its status.
int InterruptStop::ExitStatus() const {
    return 128 + SIGINT;
}

const char* InterruptStop::SignalName() const {
    return "Ctrl-C";
}

} // namespace common
