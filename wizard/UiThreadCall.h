#pragma once

#include <functional>

class QObject;

namespace wizard {

// Runs fn on the user-interface thread and returns when it has run: at once when called
// there, otherwise as a blocking queued call that the user-interface thread handles in
// its event loop. The user-interface thread must keep its event loop running meanwhile;
// it must never wait (join) for a thread that may be inside such a call.
void CallOnUiThread(const std::function<void()>& fn);

// Queues fn to run in the event loop of context's thread and returns at once.
void PostToThreadOf(QObject* context, std::function<void()> fn);

} // namespace wizard
