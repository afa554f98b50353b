/*
 * Turns a MessageBoxSpec into a QMessageBox, runs it modally, and turns the button pressed back
 * into a Windows-style answer id. The icon and button sets are mapped with ToQt, and a default
 * answer with ToQtButton. The result comes back through FromQt.
 */
#include "wizard/QtMessageService.h"

#include "wizard/TemplateDialog.h"

#include <QApplication>
#include <QMessageBox>

namespace wizard {

namespace {

// MessageIcon::None maps to NoIcon.
QMessageBox::Icon ToQt(MessageIcon icon) {
    switch (icon) {
    case MessageIcon::Stop:
        return QMessageBox::Critical;
    case MessageIcon::Question:
        return QMessageBox::Question;
    case MessageIcon::Exclamation:
        return QMessageBox::Warning;
    case MessageIcon::Information:
        return QMessageBox::Information;
    case MessageIcon::None:
        break;
    }
    return QMessageBox::NoIcon;
}

// Ok alone is the fallback button set.
QMessageBox::StandardButtons ToQt(MessageButtons buttons) {
    switch (buttons) {
    case MessageButtons::OkCancel:
        return QMessageBox::Ok | QMessageBox::Cancel;
    case MessageButtons::YesNo:
        return QMessageBox::Yes | QMessageBox::No;
    case MessageButtons::OkHelp:
        return QMessageBox::Ok | QMessageBox::Help;
    case MessageButtons::Ok:
        break;
    }
    return QMessageBox::Ok;
}

// An answer id with no matching button becomes NoButton.
QMessageBox::StandardButton ToQtButton(int answer) {
    switch (answer) {
    case IDOK:
        return QMessageBox::Ok;
    case IDCANCEL:
        return QMessageBox::Cancel;
    case IDYES:
        return QMessageBox::Yes;
    case IDNO:
        return QMessageBox::No;
    case IDHELP:
        return QMessageBox::Help;
    default:
        return QMessageBox::NoButton;
    }
}

// Cancel, Yes, No and Help map to their ids. Every other result, Ok among them, becomes IDOK.
int FromQt(int button) {
    switch (button) {
    case QMessageBox::Cancel:
        return IDCANCEL;
    case QMessageBox::Yes:
        return IDYES;
    case QMessageBox::No:
        return IDNO;
    case QMessageBox::Help:
        return IDHELP;
    default:
        return IDOK;
    }
}

} // namespace

int QtMessageService::Show(const MessageBoxSpec& box) {
    // An empty caption falls back to the application's name.
    const QString caption = box.caption.isEmpty() ? QApplication::applicationName() : box.caption;
    QMessageBox messageBox(ToQt(box.icon), caption, box.text, ToQt(box.buttons), box.owner);
    // A zero default answer leaves QMessageBox to pick its own default.
    if (box.defaultAnswer != 0)
        messageBox.setDefaultButton(ToQtButton(box.defaultAnswer));
    return FromQt(messageBox.exec());
}

} // namespace wizard
