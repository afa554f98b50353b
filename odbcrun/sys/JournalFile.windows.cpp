/*
 * Does the Windows system work for CJournalFile through the handle behind the C runtime descriptor
 * m_fd. A journal is opened shared for reading, writing and deletion, so exclusion rests only on
 * an exclusive one-byte lock taken without waiting. A lock that fails with ERROR_LOCK_VIOLATION is
 * read as another run holding it. OpenLocked hands the locked handle to _open_osfhandle; from then
 * on, closing the descriptor closes the handle and lets the lock go.
 */
#include "odbcrun/sys/JournalFile.h"

#include "common/core/FileKind.h"
#include "common/core/NativeFile.h"
#include "odbcrun/core/script/NativePath.h"
#include "odbcrun/core/script/ScriptList.h"
#include "odbcrun/core/text/TextCodec.h"

#include <windows.h>

#include <algorithm>
#include <fcntl.h>
#include <filesystem>
#include <io.h>
#include <system_error>

namespace odbcrun {

namespace {

// Windows locks are mandatory: a lock on the journal's bytes would keep a reader of the
// journal out. The run locks one byte far past any journal's end instead.
constexpr DWORD kLockOffsetHigh = 0x7FFFFFFF;

// Turns a Win32 error code into the system's message text.
std::string SystemReason(DWORD code) {
    return std::system_category().message(static_cast<int>(code));
}

HANDLE HandleOf(int fd) {
    return reinterpret_cast<HANDLE>(_get_osfhandle(fd));
}

bool TakeLock(HANDLE file) {
    OVERLAPPED at{};
    at.OffsetHigh = kLockOffsetHigh;
    // Locks one byte at kLockOffsetHigh, exclusively; FAIL_IMMEDIATELY makes a held lock fail with
    // ERROR_LOCK_VIOLATION instead of waiting.
    return LockFileEx(file, LOCKFILE_EXCLUSIVE_LOCK | LOCKFILE_FAIL_IMMEDIATELY, 0, 1, 0, &at);
}

std::string HeldText(const std::u16string& path) {
    // Windows doesn't tell who holds a lock.
    return ToUtf8(DisplayName(path)) +
           " is held by another run of the list; one run at a time loads a list";
}

HANDLE OpenShared(const std::u16string& path, DWORD access, DWORD disposition) {
    const std::filesystem::path name = common::NativeFilePath(NativePath(path));
    // An empty name sets an error code, so callers that read GetLastError report it like any other
    // failed open.
    if (name.empty()) {
        SetLastError(ERROR_INVALID_NAME);
        return INVALID_HANDLE_VALUE;
    }
    return CreateFileW(name.c_str(), access, FILE_SHARE_READ | FILE_SHARE_WRITE | FILE_SHARE_DELETE,
                       nullptr, disposition, FILE_ATTRIBUTE_NORMAL, nullptr);
}

} // namespace

std::string CJournalFile::HeldElsewhere(const std::u16string& path) {
    if (common::FileKindAt(NativePath(path)) != common::FileKind::Regular) {
        return {};
    }
    // OPEN_EXISTING, so asking never makes a journal.
    const HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_EXISTING);
    if (file == INVALID_HANDLE_VALUE) {
        return {};
    }
    // The test takes the lock itself; closing the handle gives it back.
    const bool free = TakeLock(file);
    const bool held = !free && GetLastError() == ERROR_LOCK_VIOLATION;
    CloseHandle(file);
    return held ? HeldText(path) : std::string();
}

bool CJournalFile::Stamp(const std::u16string& path, uint64_t& size, int64_t& time) {
    WIN32_FILE_ATTRIBUTE_DATA data{};
    if (!GetFileAttributesExW(common::NativeFilePath(NativePath(path)).c_str(),
                              GetFileExInfoStandard, &data)) {
        return false;
    }
    size = (static_cast<uint64_t>(data.nFileSizeHigh) << 32) | data.nFileSizeLow;
    // 100-nanosecond ticks since 1601; 1970 is 11644473600 seconds later.
    const int64_t ticks =
        static_cast<int64_t>((static_cast<uint64_t>(data.ftLastWriteTime.dwHighDateTime) << 32) |
                             data.ftLastWriteTime.dwLowDateTime);
    // 116444736000000000 ticks are the 11644473600 seconds to 1970; each tick is 100 ns, so one
    // tick past 1970 gives 100.
    time = (ticks - 116444736000000000LL) * 100;
    return true;
}

bool CJournalFile::OpenLocked(const std::u16string& path, std::string& error) {
    // Not truncated yet: the journal may be another run's, which the lock tells.
    const HANDLE file = OpenShared(path, GENERIC_READ | GENERIC_WRITE, OPEN_ALWAYS);
    if (file == INVALID_HANDLE_VALUE) {
        error = "cannot write the journal " + Named(path) + ": " + SystemReason(GetLastError());
        return false;
    }
    // A pipe, console or character device is not FILE_TYPE_DISK.
    if (GetFileType(file) != FILE_TYPE_DISK) {
        CloseHandle(file);
        error = "cannot write the journal: " + Named(path) + " is not a regular file";
        return false;
    }
    if (!TakeLock(file)) {
        const DWORD reason = GetLastError();
        CloseHandle(file);
        error = reason == ERROR_LOCK_VIOLATION
                    ? HeldText(path)
                    : "cannot lock the journal " + Named(path) + ": " + SystemReason(reason);
        return false;
    }
    // From here the descriptor owns the handle; only when this call fails is the handle still ours
    // to close.
    m_fd = _open_osfhandle(reinterpret_cast<intptr_t>(file), _O_BINARY);
    if (m_fd < 0) {
        CloseHandle(file);
        error = "cannot write the journal " + Named(path);
        return false;
    }
    return true;
}

void CJournalFile::CloseDescriptor(int fd) {
    _close(fd);
}

std::string CJournalFile::TruncateAll() {
    const HANDLE file = HandleOf(m_fd);
    LARGE_INTEGER start{};
    // Moving to 0 and ending the file there leaves it empty, with the header to be written at the
    // start.
    if (!SetFilePointerEx(file, start, nullptr, FILE_BEGIN) || !SetEndOfFile(file)) {
        return SystemReason(GetLastError());
    }
    return {};
}

std::string CJournalFile::SeekEnd() {
    LARGE_INTEGER none{};
    if (!SetFilePointerEx(HandleOf(m_fd), none, nullptr, FILE_END)) {
        return SystemReason(GetLastError());
    }
    return {};
}

std::string CJournalFile::Sync() {
    return FlushFileBuffers(HandleOf(m_fd)) ? std::string() : SystemReason(GetLastError());
}

void CJournalFile::Write(const std::string& line) {
    if (m_fd < 0 || !m_strFailure.empty()) {
        return;
    }
    const HANDLE file = HandleOf(m_fd);
    LARGE_INTEGER none{};
    LARGE_INTEGER start{};
    // placed is false when the position can't be read; a failed write then can't be cut back.
    const bool placed = SetFilePointerEx(file, none, &start, FILE_CURRENT);
    size_t written = 0;
    while (written < line.size()) {
        DWORD n = 0;
        // Cleared so that a WriteFile that succeeds with 0 bytes leaves ERROR_SUCCESS, which is
        // reported below as a full disk.
        SetLastError(ERROR_SUCCESS);
        // WriteFile takes a DWORD count, so a longer line goes in pieces of at most 1u << 30
        // bytes.
        const DWORD chunk = static_cast<DWORD>(std::min<size_t>(line.size() - written, 1u << 30));
        if (!WriteFile(file, line.data() + written, chunk, &n, nullptr) || n == 0) {
            const DWORD reason = GetLastError();
            m_strFailure = SystemReason(reason != ERROR_SUCCESS ? reason : ERROR_DISK_FULL);
            // Whole or not at all: the part written goes.
            if (placed && SetFilePointerEx(file, start, nullptr, FILE_BEGIN)) {
                SetEndOfFile(file);
            }
            return;
        }
        written += n;
    }
}

} // namespace odbcrun
