#include "plusrun/core/SessionLog.h"

#include <cstdio>

bool SessionLog::Open(const std::string& strPath) {
    m_bWriteFailed = false;
    if (strPath.find('\0') != std::string::npos)
        return false;
    // Binary, so the transcript's bytes reach the file exactly as SQL*Plus wrote them.
    m_file.open(strPath, std::ios::out | std::ios::trunc | std::ios::binary);
    return m_file.is_open();
}

bool SessionLog::WriteEntry(std::string_view stamp, std::string_view text) {
    m_file.write(stamp.data(), static_cast<std::streamsize>(stamp.size()));
    m_file.write(text.data(), static_cast<std::streamsize>(text.size()));
    m_file.flush();
    if (!m_file.good())
        m_bWriteFailed = true;
    return !m_bWriteFailed;
}

void SessionLog::Close() {
    if (m_file.is_open())
        m_file.close();
}

std::string FormatLogStamp(int nHour, int nMinute, int nSecond, int nMillisecond) {
    char stamp[64];
    std::snprintf(stamp, sizeof stamp, "[%02d:%02d:%02d-%02d] ", nHour, nMinute, nSecond,
                  nMillisecond);
    return stamp;
}

std::string LogStamp(std::chrono::system_clock::time_point time) {
    using namespace std::chrono;
    const auto sinceMidnight = time - floor<days>(time);
    const hh_mm_ss<milliseconds> clock{duration_cast<milliseconds>(sinceMidnight)};
    return FormatLogStamp(
        static_cast<int>(clock.hours().count()), static_cast<int>(clock.minutes().count()),
        static_cast<int>(clock.seconds().count()), static_cast<int>(clock.subseconds().count()));
}

bool WriteLog(SessionLog* pLog, std::string_view text) {
    if (pLog == nullptr || !pLog->IsOpen())
        return true;
    return pLog->WriteEntry(LogStamp(std::chrono::system_clock::now()), text);
}
