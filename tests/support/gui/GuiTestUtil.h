#pragma once

#include <QPointer>
#include <QString>
#include <QTimer>
#include <deque>
#include <functional>
#include <vector>

class QWidget;

// Runs the event loop until pred holds or timeoutMs have passed; returns pred's last value.
bool WaitUntil(const std::function<bool()>& pred, int timeoutMs = 10000);

// Saves widget's picture as <build>/screenshots/<name>.png; returns the path, or an empty
// string when it could not be written.
QString SaveScreenshot(QWidget* widget, const QString& name);

// Acts on modal dialogs as they open: each action gets the next modal dialog that appears
// (the code under test is inside its exec at the time). A dialog is acted on once.
class ModalDriver {
public:
    using Action = std::function<void(QWidget* dialog)>;

    ModalDriver();
    ~ModalDriver();

    void Then(Action action);
    // How many actions have not run yet.
    size_t Pending() const { return m_actions.size(); }

private:
    void Poll();

    QTimer m_timer;
    std::deque<Action> m_actions;
    std::vector<QPointer<QWidget>> m_handled;
};
