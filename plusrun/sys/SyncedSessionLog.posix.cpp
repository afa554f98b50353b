#include "plusrun/sys/SyncedSessionLog.h"

#include <fcntl.h>
#include <unistd.h>

namespace plusrun {

void SyncedSessionLog::Sync() {
    SessionLog::Sync();
    // The stream keeps its descriptor to itself; another one on the same file syncs the
    // same data. Non-blocking, should the path have become a FIFO since.
    // A path gone since it was opened leaves nothing to sync here.
    const int fd = open(Path().c_str(), O_WRONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return;
    if (fdatasync(fd) != 0)
        NoteWriteFailure();
    close(fd);
}

} // namespace plusrun
