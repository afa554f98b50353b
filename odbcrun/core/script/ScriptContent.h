#pragma once

#include "odbcrun/core/text/ContentHash.h"

#include <cstddef>
#include <cstdint>

namespace odbcrun {

// What a script held when it was read: its bytes counted and hashed as they go by, so that
// the load itself yields them and no second pass is needed. A resume compares them with the
// file as it is then: a file only touched hashes the same, an edited one not.
class ScriptContent {
public:
    void Feed(const unsigned char* bytes, size_t count) {
        m_hash.Feed(std::string_view(reinterpret_cast<const char*>(bytes), count));
        m_nSize += count;
    }

    uint64_t Size() const { return m_nSize; }
    uint64_t Hash() const { return m_hash.Value(); }

private:
    uint64_t m_nSize = 0;
    ContentHash m_hash;
};

} // namespace odbcrun
