/*
 * Folds each byte into the running hash and adds the count, so a script fed in pieces gives the
 * same hash and size as one fed whole.
 */
#include "odbcrun/core/ScriptContent.h"

namespace odbcrun {

void ScriptContent::Feed(const unsigned char* bytes, size_t count) {
    uint64_t hash = m_nHash;
    for (size_t i = 0; i < count; ++i) {
        hash = (hash ^ bytes[i]) * 0x100000001b3ULL;
    }
    m_nHash = hash;
    m_nSize += count;
}

} // namespace odbcrun
