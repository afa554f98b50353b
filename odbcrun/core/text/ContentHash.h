#pragma once

#include <cstdint>
#include <string_view>

namespace odbcrun {

// A 64-bit FNV-1a hash of a content, fed a buffer at a time: what tells an edited script or
// error log from the one an earlier run read.
class ContentHash {
public:
    void Feed(std::string_view bytes);
    uint64_t Value() const { return m_nValue; }

private:
    uint64_t m_nValue = 14695981039346656037ULL;
};

} // namespace odbcrun
