#include "plusrun/core/OutputScanner.h"

#include "plusrun/core/RecognitionTable.h"
#include "plusrun/core/RunResult.h"

int OutputScanner::Scan(std::string_view bytes) {
    static const std::size_t kKeep = LongestRecognisedText() - 1;
    m_window.append(bytes);
    // A text that lies wholly in the kept bytes was looked for already, so every text
    // found here ends in the new piece, and the first row found is the first row present.
    int result = RUN_OK;
    for (const RecognisedText& row : kRecognitionTable) {
        if (m_window.find(row.m_text) != std::string::npos) {
            result = row.m_nResult;
            break;
        }
    }
    if (m_window.size() > kKeep)
        m_window.erase(0, m_window.size() - kKeep);
    return result;
}
