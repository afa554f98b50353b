/*
 * Checks UTF-8 across successive buffers without joining them. A sequence cut off by the end of
 * one buffer is kept in m_pending, and the next Feed completes and checks it first. Once a bad
 * sequence is seen, m_valid stays false and later Feeds do no work.
 */
#include "odbcrun/core/Utf8Validator.h"

#include "odbcrun/core/AnsiDecoder.h"
#include "odbcrun/core/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace {

// Valid only when the decoder takes exactly the n bytes given.
bool IsValidSequence(const unsigned char* bytes, size_t n) {
    char32_t c;
    return DecodeUtf8Sequence(std::string_view(reinterpret_cast<const char*>(bytes), n), c) == n;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

} // namespace

bool Utf8Validator::Feed(const unsigned char* bytes, size_t n) {
    size_t i = 0;
    if (m_valid && m_pendingLength > 0) {
        // Complete the sequence the previous buffer ended in.
        const size_t claimed = Utf8LeadLength(m_pending[0]);
        // The bytes may still fall short. If a buffer ends after E2 and the next holds only 82,
        // pending becomes 2 of 3 and the call returns to wait for more.
        const size_t take = std::min(claimed - m_pendingLength, n);
        std::memcpy(m_pending + m_pendingLength, bytes, take);
        m_pendingLength += take;
        i = take;
        if (m_pendingLength < claimed) {
            return true;
        }
        m_valid = IsValidSequence(m_pending, claimed);
        m_pendingLength = 0;
    }
    while (m_valid && i < n) {
        i += AsciiPrefixLength(bytes + i, n - i);
        if (i == n) {
            break;
        }
        // Two-byte characters, the common ones in Western text, are checked here.
        const unsigned char lead = bytes[i];
        // Leads C0 and C1 could only start overlong forms, so they are left to the full check. The
        // fast path also needs the second byte in this buffer.
        if (lead >= 0xC2 && lead < 0xE0 && i + 1 < n) {
            m_valid = IsContinuation(bytes[i + 1]);
            i += 2;
            continue;
        }
        const size_t claimed = Utf8LeadLength(lead);
        // A claimed length of 0 is taken as a byte that cannot start a sequence.
        if (claimed == 0) {
            m_valid = false;
        } else if (claimed > n - i) {
            std::memcpy(m_pending, bytes + i, n - i);
            m_pendingLength = n - i;
            break;
        } else {
            m_valid = IsValidSequence(bytes + i, claimed);
            i += claimed;
        }
    }
    return m_valid;
}
