/*
 * Folds bytes into a 64-bit FNV-1a hash; feeding in pieces gives what feeding the whole would.
 */
#include "odbcrun/core/text/ContentHash.h"

namespace odbcrun {

void ContentHash::Feed(std::string_view bytes) {
    uint64_t hash = m_nValue;
    for (const char c : bytes) {
        hash = (hash ^ static_cast<unsigned char>(c)) * 1099511628211ULL;
    }
    m_nValue = hash;
}

} // namespace odbcrun
