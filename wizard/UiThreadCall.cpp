#include "wizard/UiThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

#include <condition_variable>
#include <memory>
#include <mutex>
#include <utility>

#if defined(__SANITIZE_THREAD__)
#define UI_THREAD_CALL_TSAN 1
#elif defined(__has_feature)
#if __has_feature(thread_sanitizer)
#define UI_THREAD_CALL_TSAN 1
#endif
#endif

#ifdef UI_THREAD_CALL_TSAN
#include <sanitizer/tsan_interface.h>
#endif

namespace wizard {

namespace {

// Qt's event queue orders each post before its delivery with a lock of its own, which
// ThreadSanitizer can't see (Qt isn't built with it). These say the same to it about one
// address standing for the queue; without ThreadSanitizer they are nothing.
#ifdef UI_THREAD_CALL_TSAN
char g_eventQueue;

void HandOver() {
    __tsan_release(&g_eventQueue);
}

void TakeOver() {
    __tsan_acquire(&g_eventQueue);
}
#else
void HandOver() {}
void TakeOver() {}
#endif

// The function as Qt's queue holds it. Qt moves it into its own slot object on the posting
// thread, calls it on the receiving one, and frees it on either.
class Posted {
public:
    explicit Posted(std::function<void()> fn) : m_fn(std::move(fn)) {}
    Posted(Posted&& other) noexcept : m_fn(std::move(other.m_fn)) { HandOver(); }
    Posted(const Posted&) = delete;
    Posted& operator=(const Posted&) = delete;
    Posted& operator=(Posted&&) = delete;
    ~Posted() { TakeOver(); }

    void operator()() const {
        TakeOver();
        m_fn();
        HandOver();
    }

private:
    std::function<void()> m_fn;
};

// Whether a call the caller waits for is over. The wait is our own rather than Qt's
// blocking connection: plain C++ synchronisation that ThreadSanitizer can follow.
struct CallState {
    std::mutex m_mutex;
    std::condition_variable m_over;
    bool m_bOver = false;

    void SetOver() {
        std::lock_guard lock(m_mutex);
        m_bOver = true;
        m_over.notify_one();
    }
};

// Says the call is over when it has run, or when Qt lets go of it unrun (the application
// ended first), so the caller never waits for ever.
class OverWhenDone {
public:
    explicit OverWhenDone(std::shared_ptr<CallState> state) : m_state(std::move(state)) {}
    OverWhenDone(OverWhenDone&&) noexcept = default;
    OverWhenDone(const OverWhenDone&) = delete;
    OverWhenDone& operator=(const OverWhenDone&) = delete;
    OverWhenDone& operator=(OverWhenDone&&) = delete;
    ~OverWhenDone() {
        if (m_state)
            m_state->SetOver();
    }

private:
    std::shared_ptr<CallState> m_state;
};

} // namespace

void CallOnUiThread(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    const auto state = std::make_shared<CallState>();
    // fn stays valid until the call is over, which this thread waits for.
    PostToThreadOf(app, [&fn, over = std::make_shared<OverWhenDone>(state)]() mutable {
        fn();
        over.reset();
    });
    std::unique_lock lock(state->m_mutex);
    state->m_over.wait(lock, [&] { return state->m_bOver; });
}

void PostToThreadOf(QObject* context, std::function<void()> fn) {
    QMetaObject::invokeMethod(context, Posted(std::move(fn)), Qt::QueuedConnection);
}

} // namespace wizard
