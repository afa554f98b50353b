#pragma once

#include <string>
#include <string_view>

namespace plusrun {

// Watches a child's output, chunk by chunk as it is read, for the texts of the recognition
// table. A text counts wherever it stands, also when it is split across chunks. Each chunk
// is looked at once, together with the few bytes before it that could start a split text,
// so the cost is linear in the size of the output.
class OutputScanner {
public:
    // The next bytes of the output. Returns the result code of the first row of the table
    // whose text the output now holds, or RUN_OK.
    int Scan(std::string_view bytes);

private:
    // The last bytes seen, one fewer than the longest text: a split text begins in them.
    std::string m_strTail;
    // The kept bytes and the start of the new ones, where a split text would be.
    std::string m_strJoint;
};

} // namespace plusrun
