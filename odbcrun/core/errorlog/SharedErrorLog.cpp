/*
 * Writes the run's one error log from many connections at once. Each Log call takes the mutex,
 * decides whether the record needs a fresh script header, and passes it to the recorder, whose
 * failure callback only parks its message in m_strUntold. That message is told after the lock is
 * released.
 */
#include "odbcrun/core/errorlog/SharedErrorLog.h"

#include <utility>

namespace odbcrun {

SharedErrorLog::SharedErrorLog(std::u16string logPath, ErrorLogFailed onFirstFailure)
    : m_onFirstFailure(std::move(onFirstFailure)),
      m_recorder(std::move(logPath), [this](const std::u16string& text) { m_strUntold = text; }) {}

void SharedErrorLog::Log(bool* firstFailure, const std::u16string* scriptPath,
                         const std::u16string& statement, const std::u16string& message,
                         std::u16string_view cutShort) {
    std::u16string untold;
    {
        const std::lock_guard<std::mutex> lock(m_lock);
        const std::u16string script = scriptPath ? *scriptPath : std::u16string();
        if (firstFailure && m_strLastScript != script) {
            *firstFailure = true;
        }
        m_recorder.Log(firstFailure, scriptPath, statement, message, cutShort);
        m_strLastScript = script;
        // The swap empties m_strUntold, so only the call whose record failed takes the message,
        // and it is told just once.
        untold.swap(m_strUntold);
    }
    // A message box may wait for the user: the other connections log on meanwhile.
    if (!untold.empty() && m_onFirstFailure) {
        m_onFirstFailure(untold);
    }
}

} // namespace odbcrun
