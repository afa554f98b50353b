#pragma once

#include <string>
#include <string_view>

// Counts, chunk by chunk, the lines of a run's output that begin with an Oracle error prefix
// ("ORA-", "SP2-", "PLS-", "TNS-", "IMP-", "EXP-") but not with a text of the recognition
// table: errors that don't stop the run ("ORA-00942: table or view does not exist") and
// must not go unnoticed. Only the beginning of the current line is kept.
class ErrorLineCounter {
public:
    void Add(std::string_view bytes);
    // The output has ended: a last line without a line end counts too.
    void Finish();
    int Count() const { return m_nCount; }

    // Whether one line (or its beginning, as long as the longest text of the table) counts.
    static bool IsErrorLine(std::string_view line);

private:
    void Decide();

    std::string m_strLineStart;
    bool m_bDecided = false;
    int m_nCount = 0;
};
