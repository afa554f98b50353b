#include "plusrun/sys/SyncedSessionLog.h"

#include "common/core/NativeFile.h"

#include <windows.h>

namespace plusrun {

void SyncedSessionLog::Sync() {
    SessionLog::Sync();
    // The stream keeps its handle to itself; another one on the same file flushes the same
    // data. A path gone since it was opened leaves nothing to flush here.
    const std::filesystem::path path = common::NativeFilePath(Path());
    const HANDLE file = CreateFileW(path.c_str(), GENERIC_WRITE,
                                    FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE, nullptr,
                                    OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL, nullptr);
    if (file == INVALID_HANDLE_VALUE)
        return;
    if (!FlushFileBuffers(file))
        NoteWriteFailure();
    CloseHandle(file);
}

} // namespace plusrun
