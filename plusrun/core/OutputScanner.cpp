#include "plusrun/core/OutputScanner.h"

#include "plusrun/core/RecognitionTable.h"
#include "plusrun/core/RunResult.h"

#include <algorithm>
#include <cstring>
#include <vector>

namespace plusrun {

namespace {

// The table's rows grouped by their first byte, so a search looks for each distinct first
// byte once instead of for each text.
struct FirstByteGroup {
    char m_byte;
    std::vector<std::size_t> m_rows;
};

std::vector<FirstByteGroup> GroupByFirstByte() {
    std::vector<FirstByteGroup> groups;
    for (std::size_t row = 0; row < kRecognitionTable.size(); ++row) {
        const char first = kRecognitionTable[row].m_text.front();
        auto group = std::find_if(groups.begin(), groups.end(),
                                  [first](const FirstByteGroup& g) { return g.m_byte == first; });
        if (group == groups.end())
            group = groups.insert(groups.end(), FirstByteGroup{first, {}});
        group->m_rows.push_back(row);
    }
    return groups;
}

// The index of the first row of the table whose text occurs in `text`; the table's size
// when none does.
std::size_t FirstRowIn(std::string_view text) {
    static const std::vector<FirstByteGroup> kGroups = GroupByFirstByte();
    std::size_t best = kRecognitionTable.size();
    const char* const end = text.data() + text.size();
    for (const FirstByteGroup& group : kGroups) {
        const char* at = text.data();
        while ((at = static_cast<const char*>(
                    std::memchr(at, group.m_byte, static_cast<std::size_t>(end - at))))) {
            const std::string_view rest(at, static_cast<std::size_t>(end - at));
            for (const std::size_t row : group.m_rows) {
                if (row < best && rest.starts_with(kRecognitionTable[row].m_text))
                    best = row;
            }
            ++at;
        }
    }
    return best;
}

} // namespace

int OutputScanner::Scan(std::string_view bytes) {
    static const std::size_t kKeep = LongestRecognisedText() - 1;
    // Texts that begin in the kept bytes and end in the new ones, then texts wholly in the
    // new ones. A text wholly in the kept bytes was looked for already.
    m_strJoint.assign(m_strTail);
    m_strJoint.append(bytes.substr(0, kKeep));
    std::size_t row = FirstRowIn(m_strJoint);
    if (bytes.size() > kKeep)
        row = std::min(row, FirstRowIn(bytes));

    if (bytes.size() >= kKeep)
        m_strTail.assign(bytes.substr(bytes.size() - kKeep));
    else
        m_strTail.assign(m_strJoint, m_strJoint.size() > kKeep ? m_strJoint.size() - kKeep : 0);
    return row < kRecognitionTable.size() ? kRecognitionTable[row].m_nResult : RUN_OK;
}

} // namespace plusrun
