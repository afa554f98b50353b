/*
 * Only the bytes before a chunk's first NUL are stored and scanned.
 */
#include "plusrun/core/Transcript.h"

int Transcript::Append(std::string_view chunk) {
    chunk = chunk.substr(0, chunk.find('\0'));
    m_strText.append(chunk);
    return m_scanner.Scan(chunk);
}
