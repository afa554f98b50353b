#pragma once

#include "odbcrun/core/server/PassThroughConnection.h"

#include <chrono>
#include <functional>
#include <memory>
#include <string>

namespace odbcrun {

// The batch mode's connection, which the user can stop at once (a second Ctrl-C, SIGTERM,
// SIGHUP). Cancel, called from the thread that watches for the signals, asks the driver to
// cancel the statement in progress; that statement then fails, its failure names who asked
// ("the user", "SIGTERM") and its line reads "Cancelled by " and who asked followed by the
// driver's message, so the error log says so. A server that no longer answers (its process
// stopped) may never give the statement back: when it is still running after the grace
// time, onNoAnswer is called with its text (null when none runs) on a thread of its own,
// and must end the process.
class CancellableConnection : public PassThroughConnection {
public:
    using DriverCancel = std::function<int()>;
    using NoAnswer = std::function<void(const std::u16string* statement)>;

    CancellableConnection(Connection& inner, DriverCancel cancel);

    int Execute(const Batch& batch) override;
    const Outcome& LastOutcome() const override;
    const std::u16string& LastError() const override;
    bool LostConnection() override;

    // From another thread: cancels the statement in progress; by names who asked.
    void Cancel(std::chrono::milliseconds grace, NoAnswer onNoAnswer, std::u16string by);
    // The run is over: a late Cancel does nothing.
    void Finish();

private:
    struct Shared;

    DriverCancel m_cancel;
    std::shared_ptr<Shared> m_shared;
    bool m_bCancelledHere = false;
    // The cancelled statement's failure, with who cancelled it, and its line.
    Outcome m_cancelled;
    std::u16string m_strCancelled;
};

} // namespace odbcrun
