#pragma once

#include <QString>

class QWidget;

namespace wizard {

// Every message box of a program goes through one message service: the Qt one in the
// programs, a scripted one in tests that records each box and answers from its script.

enum class MessageIcon { None, Stop, Question, Exclamation, Information };
enum class MessageButtons { Ok, OkCancel, YesNo, OkHelp };

struct MessageBoxSpec {
    QWidget* owner = nullptr;
    QString text;
    QString caption; // empty: the program's name
    MessageIcon icon = MessageIcon::None;
    MessageButtons buttons = MessageButtons::Ok;
    int defaultAnswer = 0; // IDOK, IDYES, ...; 0 for the first button
};

class MessageService {
public:
    virtual ~MessageService() = default;
    // Shows the box and returns the answer (IDOK, IDCANCEL, IDYES, IDNO, IDHELP).
    virtual int Show(const MessageBoxSpec& box) = 0;
};

// The service in use; the Qt one unless another was set.
MessageService& Messages();
// Sets the service (not owned); null restores the Qt one.
void SetMessageService(MessageService* service);

// Shows a box through the service in use, on the user-interface thread: a call from another
// thread waits there for the answer.
int ShowMessage(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                MessageButtons buttons = MessageButtons::Ok, int defaultAnswer = 0);

} // namespace wizard
