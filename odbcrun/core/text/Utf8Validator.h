#pragma once

#include <cstddef>

namespace odbcrun {

// Tells whether a byte stream fed to it a buffer at a time is valid UTF-8 throughout. A
// sequence may be split between two buffers.
class Utf8Validator {
public:
    // Takes the next bytes; false once the stream is known to be invalid.
    bool Feed(const unsigned char* bytes, size_t n);
    // True when everything fed was valid and no sequence was left unfinished.
    bool Finish() const { return m_valid && m_pendingLength == 0; }

private:
    bool m_valid = true;
    unsigned char m_pending[4] = {};
    size_t m_pendingLength = 0;
};

} // namespace odbcrun
