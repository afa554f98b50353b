/*
 * Writes each kept record as UTF-16 little-endian, with the byte-order mark only before the first
 * record, counting and hashing only the bytes that were written.
 */
#include "odbcrun/core/errorlog/RerunNewLog.h"

namespace odbcrun {

bool RerunNewLog::Keep(const ErrorLogRecord& record) {
    std::string bytes = m_nSize == 0 ? "\xFF\xFE" : "";
    for (const char16_t c : m_text.Text(record)) {
        bytes += static_cast<char>(c & 0xFF);
        bytes += static_cast<char>(c >> 8);
    }
    if (!m_file->Write(bytes)) {
        return false;
    }
    m_hash.Feed(bytes);
    m_nSize += bytes.size();
    return true;
}

} // namespace odbcrun
