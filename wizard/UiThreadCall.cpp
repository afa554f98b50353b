#include "wizard/UiThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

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

namespace {

// Qt hands a blocking queued call over and its end back through its own queue and
// semaphore, which ThreadSanitizer can't see into (Qt isn't built with it). These tell it
// that what one thread did before handing over happens before what the other does after
// taking over; without ThreadSanitizer they are nothing.
void HandOver([[maybe_unused]] void* token) {
#ifdef UI_THREAD_CALL_TSAN
    __tsan_release(token);
#endif
}

void TakeOver([[maybe_unused]] void* token) {
#ifdef UI_THREAD_CALL_TSAN
    __tsan_acquire(token);
#endif
}

} // namespace

void CallOnUiThread(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    char token = 0;
    HandOver(&token);
    QMetaObject::invokeMethod(
        app,
        [&] {
            TakeOver(&token);
            fn();
            HandOver(&token);
        },
        Qt::BlockingQueuedConnection);
    TakeOver(&token);
}
