#include "wizard/UiThreadCall.h"

#include <QCoreApplication>
#include <QMetaObject>
#include <QThread>

void CallOnUiThread(const std::function<void()>& fn) {
    QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        fn();
        return;
    }
    QMetaObject::invokeMethod(app, fn, Qt::BlockingQueuedConnection);
}
