/*
 * Keeps the replaceable message service and shows boxes through it on the user-interface thread.
 */
#include "wizard/MessageService.h"

#include "wizard/QtMessageService.h"
#include "wizard/UiThreadCall.h"

#include <atomic>

namespace wizard {

namespace {

// The pointer is atomic because it may be set on one thread and read on another.
std::atomic<MessageService*> g_pMessageService{nullptr};

} // namespace

MessageService& Messages() {
    static QtMessageService qtService;
    MessageService* service = g_pMessageService.load();
    return service ? *service : qtService;
}

void SetMessageService(MessageService* service) {
    g_pMessageService.store(service);
}

int ShowMessage(QWidget* owner, const QString& text, const QString& caption, MessageIcon icon,
                MessageButtons buttons, int defaultAnswer) {
    const MessageBoxSpec box{owner, text, caption, icon, buttons, defaultAnswer};
    int answer = 0;
    // The lambda captures answer and box by reference. This works because the call waits for the
    // box to be answered.
    CallOnUiThread([&] { answer = Messages().Show(box); });
    return answer;
}

} // namespace wizard
