#include "odbcrun/core/text/Utf8Validator.h"

#include "odbcrun/core/text/AnsiDecoder.h"
#include "odbcrun/core/text/TextCodec.h"

#include <algorithm>
#include <cstring>
#include <string_view>

namespace odbcrun {

namespace {

constexpr size_t kBlock = 64;

bool IsValidSequence(const unsigned char* bytes, size_t n) {
    char32_t c;
    return DecodeUtf8Sequence(std::string_view(reinterpret_cast<const char*>(bytes), n), c) == n;
}

bool IsContinuation(unsigned char b) {
    return (b & 0xC0) == 0x80;
}

bool IsTwoByteLead(unsigned char b) {
    return b >= 0xC2 && b < 0xE0;
}

// True when the block at bytes holds only ASCII and two-byte characters, a continuation
// byte exactly after each lead; bytes[-1] must exist and end a character or be a lead. The
// check has no branch per byte, so it vectorises.
bool IsAsciiOrTwoByte(const unsigned char* bytes) {
    // Each byte's predecessor by its own index: bytes[j - 1] with an unsigned j of 0 would
    // wrap the offset around the address space.
    const unsigned char* const before = bytes - 1;
    unsigned char odd = 0;
    for (size_t j = 0; j < kBlock; ++j) {
        const unsigned char b = bytes[j];
        const bool continuation = (b & 0xC0) == 0x80;
        const bool afterLead = static_cast<unsigned char>(before[j] - 0xC2) < 0x1E;
        // E0 and above start longer characters; C0 and C1 only overlong ones.
        const bool other = (b >= 0xE0) | ((b & 0xFE) == 0xC0);
        odd |= static_cast<unsigned char>((continuation ^ afterLead) | other);
    }
    return odd == 0;
}

} // namespace

bool Utf8Validator::Feed(const unsigned char* bytes, size_t n) {
    size_t i = 0;
    if (m_valid && m_pendingLength > 0) {
        // Complete the sequence the previous buffer ended in.
        const size_t claimed = Utf8LeadLength(m_pending[0]);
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
        // Whole blocks of Western text; a block's last lead is checked with the next one.
        if (i > 0) {
            while (i + kBlock <= n && IsAsciiOrTwoByte(bytes + i)) {
                i += kBlock;
            }
            if (IsTwoByteLead(bytes[i - 1])) {
                --i;
            }
        }
        // Character by character through the block the check stopped at.
        const size_t until = std::min(n, i + kBlock);
        while (m_valid && i < until) {
            i += AsciiPrefixLength(bytes + i, until - i);
            if (i == until) {
                break;
            }
            const unsigned char lead = bytes[i];
            if (IsTwoByteLead(lead) && i + 1 < n) {
                m_valid = IsContinuation(bytes[i + 1]);
                i += 2;
                continue;
            }
            const size_t claimed = Utf8LeadLength(lead);
            if (claimed == 0) {
                m_valid = false;
            } else if (claimed > n - i) {
                std::memcpy(m_pending, bytes + i, n - i);
                m_pendingLength = n - i;
                return m_valid;
            } else {
                m_valid = IsValidSequence(bytes + i, claimed);
                i += claimed;
            }
        }
    }
    return m_valid;
}

} // namespace odbcrun
