#pragma once

#include <functional>

namespace wizard {

// Runs work on a worker thread of its own and returns when it has ended. Meanwhile the
// user-interface thread stays in a local event loop, so windows repaint, buttons answer and
// the worker's blocking calls onto the user-interface thread are served; the worker ends
// the loop as its last step. Call on the user-interface thread only.
void RunOnWorker(const std::function<void()>& work);

} // namespace wizard
