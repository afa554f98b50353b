/*
 * Reads bytes straight from the stream buffer. It sets eof at the end, but sets fail only when no
 * byte was read, so a final line without a line end is still returned.
 */
#include "plusrun/core/TextLines.h"

namespace plusrun {

bool ReadTextLine(std::istream& in, std::string& line, bool& bTooLong) {
    line.clear();
    bTooLong = false;
    std::streambuf* buffer = in.rdbuf();
    bool bAny = false;
    for (;;) {
        const int c = buffer->sbumpc();
        if (c == std::char_traits<char>::eof()) {
            in.setstate(std::ios::eofbit);
            if (!bAny)
                in.setstate(std::ios::failbit);
            return bAny;
        }
        bAny = true;
        if (c == '\n') {
            if (!bTooLong && !line.empty() && line.back() == '\r')
                line.pop_back();
            return true;
        }
        // Storing stops at kMaxLineBytes + 1 bytes. A cut line keeps any trailing CR, since its
        // kept bytes don't reach the line end.
        if (line.size() <= kMaxLineBytes)
            line += static_cast<char>(c);
        else
            bTooLong = true;
    }
}

} // namespace plusrun
