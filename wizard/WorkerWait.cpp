#include "wizard/WorkerWait.h"

#include "wizard/UiThreadCall.h"

#include <QEventLoop>
#include <thread>

namespace wizard {

void RunOnWorker(const std::function<void()>& work) {
    QEventLoop loop;
    std::thread worker([&] {
        work();
        // Queued: the loop ends when the user-interface thread next looks at its events,
        // which may be before it has even started.
        PostToThreadOf(&loop, [&loop] { loop.quit(); });
    });
    loop.exec();
    // The worker has done its last call onto this thread; all that is left of it is its
    // return, so joining can't wait on us.
    worker.join();
}

} // namespace wizard
