#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

// The session log "plusrun.log" in the scripts folder: one time-stamped entry per SQL*Plus
// run, each the run's whole transcript, unchanged. Written on one thread at a time (the
// connection test's, then the run's worker), so it needs no lock.
class SessionLog {
public:
    // Creates the file, or empties it when it exists. False when it can't be created.
    bool Open(const std::string& strPath);
    bool IsOpen() const { return m_file.is_open(); }
    // Writes one entry, its stamp directly followed by its text, and flushes it at once.
    // False when the write or the flush failed; the log then stays failed, which
    // WriteFailed reports.
    bool WriteEntry(std::string_view stamp, std::string_view text);
    bool WriteFailed() const { return m_bWriteFailed; }
    void Close();

private:
    std::ofstream m_file;
    bool m_bWriteFailed = false;
};

// "[hh:mm:ss-ms] " for a UTC time; each field at least two digits, so milliseconds take two
// or three.
std::string FormatLogStamp(int nHour, int nMinute, int nSecond, int nMillisecond);
std::string LogStamp(std::chrono::system_clock::time_point time);

// Writes one entry, the current UTC time stamp directly followed by the text, with nothing
// after it. Nothing is written when there is no log. False when the write failed.
bool WriteLog(SessionLog* pLog, std::string_view text);
