#pragma once

#include "odbcrun/core/server/Diagnostic.h"

#include <string>
#include <vector>

namespace odbcrun {

// What an operation on the server came to, as fields.
struct Outcome {
    // 0 for success, the driver's success with information included; non-zero for failure.
    int m_nResult = 0;
    // A failure's diagnostic records, the first being the one its error line shows; after a
    // success, the information the driver gave with it.
    std::vector<Diagnostic> m_diagnostics;
    // The rows each statement of a batch affected, in order, for the statements that ran;
    // a statement that gave a result set is not counted.
    std::vector<long long> m_rowCounts;
    // Who cancelled the statement ("the user", "SIGTERM"); empty when no one did.
    std::u16string m_strCancelledBy;

    bool Succeeded() const { return m_nResult == 0; }
    // The first diagnostic record; an empty one when there is none.
    const Diagnostic& First() const;
};

} // namespace odbcrun
