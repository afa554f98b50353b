#pragma once

#include <chrono>
#include <fstream>
#include <string>
#include <string_view>

namespace plusrun {

// The session log "plusrun.log" in the scripts folder: one entry per SQL*Plus run, a time
// stamp directly followed by the run's output, unchanged, with nothing after it. A run
// writes its entry piece by piece as the output arrives, so no output is held in memory,
// and the entry is flushed when the run ends. Written on one thread at a time (the
// connection test's, then the run's worker), so it needs no lock.
class SessionLog {
public:
    SessionLog() = default;
    virtual ~SessionLog() { Close(); }
    SessionLog(const SessionLog&) = delete;
    SessionLog& operator=(const SessionLog&) = delete;

    // Creates the file; one that exists is first kept as PATH.1 (KeepPreviousLogs). With
    // bAppend an existing file keeps what it holds and the entries follow it. False when
    // it can't be opened.
    bool Open(const std::string& strPath, bool bAppend = false);
    bool IsOpen() const { return m_file.is_open(); }
    void Close();

    // Writes bytes of the current entry (its stamp first).
    void Write(std::string_view bytes);
    // Ends the current entry: flushes the file.
    void Flush();
    // Ends the current entry and makes the log survive a power cut where the platform can
    // (SyncedSessionLog); here it can only flush.
    virtual void Sync() { Flush(); }
    // True once a write or a flush failed; what followed may be lost.
    bool WriteFailed() const { return m_bWriteFailed; }

protected:
    const std::string& Path() const { return m_strPath; }
    void NoteWriteFailure() { m_bWriteFailed = true; }

private:
    void WritePending();
    void WriteFile(std::string_view bytes);

    // What was written since the last write to the file: output arrives in small chunks,
    // and a run of hundreds of megabytes should cost few system calls.
    std::string m_strPending;
    std::ofstream m_file;
    std::string m_strPath;
    bool m_bWriteFailed = false;
};

// How many earlier session logs a new one keeps beside it.
inline constexpr int kKeptLogs = 5;

// Moves the log at strPath to strPath.1, and each strPath.N to N+1, dropping the one past
// nKept; nothing happens when there is no log. A step that fails leaves its file where it
// is: the new log is then opened over it, as before.
void KeepPreviousLogs(const std::string& strPath, int nKept);

// "[hh:mm:ss-ms] " for a UTC time; each field at least two digits, so milliseconds take two
// or three.
std::string FormatLogStamp(int nHour, int nMinute, int nSecond, int nMillisecond);
std::string LogStamp(std::chrono::system_clock::time_point time);

// Starts an entry with the current UTC time's stamp; nothing happens without an open log.
void BeginLogEntry(SessionLog* pLog);
// Writes the rest of an entry begun by BeginLogEntry.
void AppendLogEntry(SessionLog* pLog, std::string_view bytes);
// Ends the entry and flushes it.
void EndLogEntry(SessionLog* pLog);

// One whole entry: the current stamp, the text, flushed.
void WriteLog(SessionLog* pLog, std::string_view text);
// One whole entry that survives a power cut (SessionLog::Sync): what a resume relies on.
void WriteLogDurably(SessionLog* pLog, std::string_view text);

} // namespace plusrun
