#pragma once

#include "odbcrun/sys/OdbcHandle.h"

#include <chrono>
#include <memory>
#include <string>

namespace odbcrun {

// One SQLDriverConnectW on a thread of its own. The caller waits for its end up to a
// deadline and may give it up sooner from any thread (Abandon). A driver may wait on a
// server that accepts and never answers far longer than anyone should; an attempt given up
// goes on on its thread until the driver returns, then closes what it opened, so no caller
// waits longer than it chose to. Until then the thread shares the environment, so that
// neither it nor the driver goes from under it when the connection object does.
class ConnectAttempt {
public:
    enum Outcome { ATTEMPT_ENDED, ATTEMPT_TIMED_OUT, ATTEMPT_ABANDONED };

    // Starts connecting handle (allocated under environment, its attributes set) with the
    // connection string.
    static std::shared_ptr<ConnectAttempt> Start(std::shared_ptr<OdbcEnvironment> environment,
                                                 OdbcConnectionHandle handle,
                                                 std::u16string connect);
    // Waits until no attempt's thread is left in the driver, up to deadline; false when one
    // still is. The libraries a driver uses are torn down when the process ends, which must
    // not come while a thread is inside them.
    static bool AllEnded(std::chrono::steady_clock::time_point deadline);

    // Waits until the driver has returned, the deadline has passed or the attempt was
    // given up. Once it has ended, Result() and TakeHandle() hold what it left.
    Outcome Wait(std::chrono::steady_clock::time_point deadline);
    // From any thread: Wait returns ATTEMPT_ABANDONED at once. Nothing after the driver's
    // return.
    void Abandon();

    // SQLDriverConnectW's result, once ended.
    int Result() const { return m_nResult; }
    // The handle, connected or holding the failure's diagnostics, once ended.
    OdbcConnectionHandle TakeHandle();

    ConnectAttempt(const ConnectAttempt&) = delete;
    ConnectAttempt& operator=(const ConnectAttempt&) = delete;

private:
    struct State;
    explicit ConnectAttempt(std::shared_ptr<State> state) : m_state(std::move(state)) {}

    std::shared_ptr<State> m_state;
    int m_nResult = 0;
};

} // namespace odbcrun
