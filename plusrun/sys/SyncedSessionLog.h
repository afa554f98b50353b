#pragma once

#include "plusrun/core/SessionLog.h"

namespace plusrun {

// The session log whose Sync reaches the disk: the line saying which script starts must
// outlive a power cut, or a resume would start at a script before it and run a finished one
// again.
class SyncedSessionLog : public SessionLog {
public:
    void Sync() override;
};

} // namespace plusrun
