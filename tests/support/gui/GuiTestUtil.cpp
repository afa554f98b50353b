#include "tests/support/gui/GuiTestUtil.h"

#include <QApplication>
#include <QDeadlineTimer>
#include <QDir>
#include <QPixmap>
#include <QThread>
#include <QWidget>

bool WaitUntil(const std::function<bool()>& pred, int timeoutMs) {
    QDeadlineTimer deadline(timeoutMs);
    while (!pred()) {
        if (deadline.hasExpired())
            return pred();
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        QThread::msleep(1);
    }
    return true;
}

QString SaveScreenshot(QWidget* widget, const QString& name) {
    const QString folder = QStringLiteral(SCREENSHOT_DIR);
    if (!QDir().mkpath(folder))
        return QString();
    const QString path = folder + QLatin1Char('/') + name + QStringLiteral(".png");
    return widget->grab().save(path) ? path : QString();
}

ModalDriver::ModalDriver() {
    m_timer.setInterval(5);
    QObject::connect(&m_timer, &QTimer::timeout, [this] { Poll(); });
    m_timer.start();
}

ModalDriver::~ModalDriver() {
    m_timer.stop();
}

void ModalDriver::Then(Action action) {
    m_actions.push_back(std::move(action));
}

void ModalDriver::Poll() {
    QWidget* modal = QApplication::activeModalWidget();
    if (!modal || m_actions.empty() || !modal->isVisible())
        return;
    // A dialog acted on stays handled while it lives: when a dialog it opened closes, it is
    // the active modal widget again.
    std::erase_if(m_handled, [](const QPointer<QWidget>& dialog) { return dialog.isNull(); });
    for (const QPointer<QWidget>& dialog : m_handled) {
        if (dialog == modal)
            return;
    }
    m_handled.emplace_back(modal);
    Action action = std::move(m_actions.front());
    m_actions.pop_front();
    // The action runs from a timer of its own: a timer does not fire again while its own
    // handler runs, and the action may open the next modal dialog, which this one must
    // see.
    QTimer::singleShot(1, Qt::PreciseTimer, &m_timer,
                       [action = std::move(action), dialog = QPointer<QWidget>(modal)] {
                           if (dialog)
                               action(dialog);
                       });
}
