#include "odbcrun/sys/ConnectAttempt.h"

#include "odbcrun/sys/OdbcApi.h"

#include <array>
#include <climits>
#include <condition_variable>
#include <mutex>
#include <thread>

namespace odbcrun {

namespace {

constexpr SQLSMALLINT kConnectOutLength = 511;

// How many attempts' threads have not ended yet; the lock guards the count. Never freed:
// a thread may end while the process's statics are being torn down.
struct Threads {
    std::mutex lock;
    std::condition_variable ended;
    int running = 0;
};

Threads& AttemptThreads() {
    static Threads* const threads = new Threads;
    return *threads;
}

} // namespace

// What the attempt's thread and its waiter share; the thread may outlive the waiter. The
// lock guards all but the environment, which only goes with the state.
struct ConnectAttempt::State {
    std::mutex lock;
    std::condition_variable changed;
    // Before the handle, so that it is freed after it.
    std::shared_ptr<OdbcEnvironment> environment;
    OdbcConnectionHandle handle;
    std::u16string connect;
    SQLRETURN result = SQL_ERROR;
    bool ended = false;
    bool abandoned = false;
};

std::shared_ptr<ConnectAttempt> ConnectAttempt::Start(std::shared_ptr<OdbcEnvironment> environment,
                                                      OdbcConnectionHandle handle,
                                                      std::u16string connect) {
    auto state = std::make_shared<State>();
    state->environment = std::move(environment);
    state->handle = std::move(handle);
    state->connect = std::move(connect);
    {
        const std::lock_guard<std::mutex> lock(AttemptThreads().lock);
        ++AttemptThreads().running;
    }
    // The driver is the only one that touches the handle until the attempt has ended.
    std::thread([state, connection = state->handle.Get()]() mutable {
        // The string goes whole, however long; only the completed string that comes back is
        // cut to the buffer, and nothing reads it.
        std::array<SQLWCHAR, kConnectOutLength + 1> out{};
        SQLSMALLINT outLength = 0;
        // A string too long for a 16-bit length goes by its terminator instead.
        const std::u16string& text = state->connect;
        const SQLSMALLINT inLength =
            text.size() <= SHRT_MAX ? static_cast<SQLSMALLINT>(text.size()) : SQLSMALLINT{SQL_NTS};
        const SQLRETURN rc = SQLDriverConnectW(
            connection, nullptr, reinterpret_cast<SQLWCHAR*>(const_cast<char16_t*>(text.c_str())),
            inLength, out.data(), kConnectOutLength, &outLength, SQL_DRIVER_NOPROMPT);
        {
            const std::lock_guard<std::mutex> lock(state->lock);
            state->result = rc;
            state->ended = true;
            if (state->abandoned) {
                // No one will take the connection: it is closed here.
                if (rc == SQL_SUCCESS || rc == SQL_SUCCESS_WITH_INFO)
                    SQLDisconnect(connection);
                state->handle.Free();
            }
            state->changed.notify_all();
        }
        // The last share of a given-up attempt frees the environment here, still counted.
        state.reset();
        Threads& threads = AttemptThreads();
        const std::lock_guard<std::mutex> lock(threads.lock);
        --threads.running;
        threads.ended.notify_all();
    }).detach();
    return std::shared_ptr<ConnectAttempt>(new ConnectAttempt(std::move(state)));
}

bool ConnectAttempt::AllEnded(std::chrono::steady_clock::time_point deadline) {
    Threads& threads = AttemptThreads();
    std::unique_lock<std::mutex> lock(threads.lock);
    return threads.ended.wait_until(lock, deadline, [&] { return threads.running == 0; });
}

ConnectAttempt::Outcome ConnectAttempt::Wait(std::chrono::steady_clock::time_point deadline) {
    std::unique_lock<std::mutex> lock(m_state->lock);
    m_state->changed.wait_until(lock, deadline,
                                [&] { return m_state->ended || m_state->abandoned; });
    if (m_state->ended && !m_state->abandoned) {
        m_nResult = m_state->result;
        return ATTEMPT_ENDED;
    }
    const bool timedOut = !m_state->abandoned;
    m_state->abandoned = true;
    return timedOut ? ATTEMPT_TIMED_OUT : ATTEMPT_ABANDONED;
}

void ConnectAttempt::Abandon() {
    {
        const std::lock_guard<std::mutex> lock(m_state->lock);
        if (m_state->ended)
            return;
        m_state->abandoned = true;
    }
    m_state->changed.notify_all();
}

OdbcConnectionHandle ConnectAttempt::TakeHandle() {
    const std::lock_guard<std::mutex> lock(m_state->lock);
    return m_state->ended && !m_state->abandoned ? std::move(m_state->handle)
                                                 : OdbcConnectionHandle();
}

} // namespace odbcrun
