/*
 * Writes the session log through a pending buffer. Small pieces are gathered and written once they
 * reach 1 MiB, large ones go straight to the file, and an entry ends with a flush that records any
 * failure. Before a fresh log is opened, earlier logs are shifted to numbered names. The free
 * functions add time-stamped entries and do nothing without an open log.
 */
#include "plusrun/core/SessionLog.h"

#include "common/core/NativeFile.h"

#include <cstdio>
#include <filesystem>

namespace plusrun {

namespace {

// Once the gathered bytes reach this size they go out in one write, which bounds both the memory
// used and the number of system calls.
constexpr std::size_t kPendingLimit = 1 << 20;
// Pieces this large go to the file as they are, without a copy.
constexpr std::size_t kDirectSize = 16 << 10;

bool Usable(const SessionLog* pLog) {
    return pLog != nullptr && pLog->IsOpen();
}

} // namespace

void KeepPreviousLogs(const std::string& strPath, int nKept) {
    std::error_code error;
    if (nKept < 1 || !std::filesystem::is_regular_file(common::NativeFilePath(strPath), error))
        return;
    const auto kept = [&strPath](int n) { return strPath + "." + std::to_string(n); };
    common::RemoveNativeFile(kept(nKept));
    for (int n = nKept - 1; n >= 1; --n)
        common::RenameNativeFile(kept(n), kept(n + 1));
    common::RenameNativeFile(strPath, kept(1));
}

bool SessionLog::Open(const std::string& strPath, bool bAppend) {
    m_bWriteFailed = false;
    // A path holding a NUL byte is refused before any file is rotated or opened.
    if (strPath.find('\0') != std::string::npos)
        return false;
    // The evidence of the previous load is kept, not emptied.
    if (!bAppend)
        KeepPreviousLogs(strPath, kKeptLogs);
    m_strPath = strPath;
    // Binary, so the output's bytes reach the file exactly as SQL*Plus wrote them.
    m_file.open(common::NativeFilePath(strPath),
                std::ios::out | (bAppend ? std::ios::app : std::ios::trunc) | std::ios::binary);
    return m_file.is_open();
}

void SessionLog::Close() {
    if (m_file.is_open())
        Flush();
    m_file.close();
}

void SessionLog::Write(std::string_view bytes) {
    // Pending bytes are written first, so the file keeps the order of the writes.
    if (bytes.size() >= kDirectSize) {
        WritePending();
        WriteFile(bytes);
        return;
    }
    m_strPending.append(bytes);
    if (m_strPending.size() >= kPendingLimit)
        WritePending();
}

void SessionLog::Flush() {
    WritePending();
    m_file.flush();
    if (!m_file.good())
        m_bWriteFailed = true;
}

void SessionLog::WritePending() {
    WriteFile(m_strPending);
    m_strPending.clear();
}

void SessionLog::WriteFile(std::string_view bytes) {
    m_file.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    if (!m_file.good())
        m_bWriteFailed = true;
}

std::string FormatLogStamp(int nHour, int nMinute, int nSecond, int nMillisecond) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d-%02d] ", nHour, nMinute, nSecond,
                  nMillisecond);
    return stamp;
}

std::string LogStamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    // floor<days> gives the start of the UTC day, so the remainder is the time of day. For
    // example, 13:05:09.042 becomes "[13:05:09-42] ", since %02d pads only to two digits.
    const auto sinceMidnight = time - floor<days>(time);
    const hh_mm_ss<milliseconds> clock{duration_cast<milliseconds>(sinceMidnight)};
    return FormatLogStamp(
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
}

void BeginLogEntry(SessionLog* pLog) {
    if (Usable(pLog))
        pLog->Write(LogStamp(std::chrono::system_clock::now()));
}

void AppendLogEntry(SessionLog* pLog, std::string_view bytes) {
    if (Usable(pLog))
        pLog->Write(bytes);
}

void EndLogEntry(SessionLog* pLog) {
    if (Usable(pLog))
        pLog->Flush();
}

void WriteLog(SessionLog* pLog, std::string_view text) {
    BeginLogEntry(pLog);
    AppendLogEntry(pLog, text);
    EndLogEntry(pLog);
}

void WriteLogDurably(SessionLog* pLog, std::string_view text) {
    BeginLogEntry(pLog);
    AppendLogEntry(pLog, text);
    if (Usable(pLog))
        pLog->Sync();
}

} // namespace plusrun
