#pragma once

#include "odbcrun/core/errorlog/ErrorLog.h"

#include <mutex>
#include <string>
#include <string_view>

namespace odbcrun {

// A run's one error log, which the steps of all its connections write at the same time:
// one record at a time, each under its own script's header, and a log that can't be
// written is told once for the whole run.
class SharedErrorLog {
public:
    // onFirstFailure is told, outside the lock, when the first record can't be written.
    SharedErrorLog(std::u16string logPath, ErrorLogFailed onFirstFailure);

    // ErrorLogRecorder::Log. firstFailure is armed again when another script's record came
    // between, since this one then needs its own header.
    void Log(bool* firstFailure, const std::u16string* scriptPath, const std::u16string& statement,
             const std::u16string& message, std::u16string_view cutShort = {});

    // Read once the run's connections have ended.
    const ErrorLogRecorder& Recorder() const { return m_recorder; }

private:
    ErrorLogFailed m_onFirstFailure;
    // Guards m_recorder, m_strLastScript and m_strUntold.
    std::mutex m_lock;
    ErrorLogRecorder m_recorder;
    std::u16string m_strLastScript; // the script the last record stands under
    std::u16string m_strUntold;     // the failure's message box, until it is told
};

} // namespace odbcrun
