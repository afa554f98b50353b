#include "odbcrun/core/run/CancellableConnection.h"

#include <condition_variable>
#include <mutex>
#include <thread>

namespace odbcrun {

// What the run's thread, the watching thread and the grace timer share; the timer may
// outlive the connection object.
// Shared with the watchers a cancel starts, which may outlive the connection. lock guards
// every field below; changed tells the watchers that the connection finished.
struct CancellableConnection::Shared {
    std::mutex lock;
    std::condition_variable changed;
    const std::u16string* executing = nullptr;
    bool cancelled = false;
    bool finished = false;
    std::u16string by;
};

CancellableConnection::CancellableConnection(Connection& inner, DriverCancel cancel)
    : PassThroughConnection(inner), m_cancel(std::move(cancel)),
      m_shared(std::make_shared<Shared>()) {}

int CancellableConnection::Execute(const Batch& batch) {
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->executing = &batch.m_strText;
    }
    const int result = m_inner.Execute(batch);
    bool cancelled;
    std::u16string by;
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->executing = nullptr;
        cancelled = m_shared->cancelled;
        by = m_shared->by;
    }
    m_bCancelledHere = result != 0 && cancelled;
    if (m_bCancelledHere) {
        m_cancelled = m_inner.LastOutcome();
        m_cancelled.m_strCancelledBy = by;
        m_strCancelled = u"Cancelled by " + by + u": " + m_inner.LastError();
    }
    return result;
}

const Outcome& CancellableConnection::LastOutcome() const {
    return m_bCancelledHere ? m_cancelled : m_inner.LastOutcome();
}

const std::u16string& CancellableConnection::LastError() const {
    return m_bCancelledHere ? m_strCancelled : m_inner.LastError();
}

bool CancellableConnection::LostConnection() {
    // A cancelled statement leaves the connection as it was.
    return !m_bCancelledHere && m_inner.LostConnection();
}

void CancellableConnection::Cancel(std::chrono::milliseconds grace, NoAnswer onNoAnswer,
                                   std::u16string by) {
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        if (m_shared->finished || m_shared->cancelled)
            return;
        m_shared->cancelled = true;
        m_shared->by = std::move(by);
    }
    // Armed first: the cancel itself may wait for ever on a server that no longer answers.
    std::thread([shared = m_shared, grace, onNoAnswer] {
        std::unique_lock<std::mutex> lock(shared->lock);
        if (!shared->changed.wait_for(lock, grace, [&] { return shared->finished; }))
            onNoAnswer(shared->executing);
    }).detach();
    m_cancel();
}

void CancellableConnection::Finish() {
    {
        const std::lock_guard<std::mutex> lock(m_shared->lock);
        m_shared->finished = true;
    }
    m_shared->changed.notify_all();
}

} // namespace odbcrun
