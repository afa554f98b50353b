#pragma once

#include <string>

namespace odbcrun {

// Where a connection tells of the batches it sends: the batch mode's terminal.
class BatchReport {
public:
    virtual ~BatchReport() = default;

    // A batch went to the server.
    virtual void BatchSent() = 0;
    // A batch (the user's text, never its record) or a commit ("COMMIT") failed, and why.
    virtual void BatchFailed(const std::u16string& statement, const std::u16string& error) = 0;
};

} // namespace odbcrun
