#pragma once

#include <cstddef>
#include <cstdint>

namespace odbcrun {

// What a script held when it was read: its bytes counted and hashed (64-bit FNV-1a) as they
// go by, so that the load itself yields them and no second pass is needed. A resume compares
// them with the file as it is then: a file only touched hashes the same, an edited one not.
class ScriptContent {
public:
    void Feed(const unsigned char* bytes, size_t count);

    uint64_t Size() const { return m_nSize; }
    uint64_t Hash() const { return m_nHash; }

private:
    uint64_t m_nSize = 0;
    uint64_t m_nHash = 0xcbf29ce484222325ULL;
};

} // namespace odbcrun
